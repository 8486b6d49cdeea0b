// The uniform random generator and the tick clock that reseeds it.
#pragma once
#include <cstdint>

namespace screen {

class Random {
 public:
  // Next value r = k / 2^24, k in 0 .. 2^24 - 1.
  double next();
  // Restarts the sequence from `seed`: equal seeds give equal sequences.
  void reseed(double seed);

 private:
  std::uint64_t state_ = 0x2545F4914F6CDD1DULL;
};

// Seconds since local midnight, with their fraction.
double clock_seconds();

}  // namespace screen
