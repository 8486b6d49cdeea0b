// Quorvelandine for Chess.
int main() { return 0; }
