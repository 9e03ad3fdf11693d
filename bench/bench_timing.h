// Timing for benchmarks: a task's best time over several rounds, two tasks taken in turns
// so that both see the same load. Benchmarks print these as ratios, never judge them.
#pragma once

#include <chrono>

namespace bench {

template <typename F>
double Seconds(F&& f) {
  const auto t0 = std::chrono::steady_clock::now();
  f();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

template <typename A, typename B>
void BestOfBoth(int rounds, A&& a, B&& b, double* best_a, double* best_b) {
  *best_a = *best_b = 1e9;
  for (int i = 0; i < rounds; ++i) {
    const double ta = Seconds(a), tb = Seconds(b);
    *best_a = ta < *best_a ? ta : *best_a;
    *best_b = tb < *best_b ? tb : *best_b;
  }
}

}  // namespace bench
