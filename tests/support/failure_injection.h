// Failure on request at one of the library's failure points, for as long as the object
// lives: the n-th call there from now on fails, and every call is counted, so that a test
// can walk n over every call a piece of work makes.
#pragma once

#include <cassert>

#include "packet/failure_points.h"

namespace panecast_test {

class FailureInjection {
 public:
  // Fails call number `nth` (0-based) at `point`; a negative `nth` only counts.
  FailureInjection(panecast::FailurePoint point, int nth) {
    assert(!panecast::failure_hook && "one injection at a time");
    State() = {point, nth, 0};
    panecast::failure_hook = &Hook;
  }
  ~FailureInjection() { panecast::failure_hook = nullptr; }
  FailureInjection(const FailureInjection&) = delete;
  FailureInjection& operator=(const FailureInjection&) = delete;

  // Calls seen at the point so far.
  int calls() const { return State().calls; }
  // Whether the call to fail has come.
  bool fired() const { return State().nth >= 0 && State().calls > State().nth; }

 private:
  struct Armed {
    panecast::FailurePoint point;
    int nth;
    int calls;
  };
  static Armed& State() {
    static Armed armed;
    return armed;
  }
  static bool Hook(panecast::FailurePoint point) {
    Armed& a = State();
    return point == a.point && a.calls++ == a.nth;
  }
};

}  // namespace panecast_test
