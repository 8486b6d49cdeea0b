#include "screen/random.h"

#include <chrono>
#include <cstring>
#include <ctime>

namespace screen {

double Random::next() {
  // splitmix64; the top 24 bits give k.
  std::uint64_t z = (state_ += 0x9E3779B97F4A7C15ULL);
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
  z ^= z >> 31;
  return static_cast<double>(z >> 40) / 16777216.0;
}

void Random::reseed(double seed) {
  // Every bit of the seed counts, so clock readings a fraction of a second apart differ.
  std::uint64_t bits;
  std::memcpy(&bits, &seed, sizeof bits);
  state_ = bits ^ 0x2545F4914F6CDD1DULL;
  next();
}

double clock_seconds() {
  using namespace std::chrono;
  auto now = system_clock::now();
  std::time_t t = system_clock::to_time_t(now);
  std::tm local{};
  localtime_r(&t, &local);
  double fraction = duration<double>(now.time_since_epoch()).count() - static_cast<double>(t);
  if (fraction < 0) fraction = 0;
  return local.tm_hour * 3600.0 + local.tm_min * 60.0 + local.tm_sec + fraction;
}

}  // namespace screen
