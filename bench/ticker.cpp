// A reference for the benchmark's wake-up figures: one thread that does
// nothing but sleep 100 ms at a time, the least a program that wakes ten
// times a second can cost on this machine.
#include <chrono>
#include <thread>

int main() {
  for (;;) std::this_thread::sleep_for(std::chrono::milliseconds(100));
}
