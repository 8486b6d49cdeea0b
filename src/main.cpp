// Quorvelandine for Chess: the window on the main thread, the game on a program thread.
#include "flow/main_module.h"
#include "screen/desktop/desktop.h"

int main() { screen::desktop::run("quorvelandine", flow::main_module); }
