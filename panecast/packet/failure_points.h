// Failure on request. The library's own buffers and its tile coder can be made to fail at
// chosen calls, so that tests can prove every such failure is handled: memory and a
// working coder are what the presenter cannot make sure of itself. Nothing in the product
// sets the hook; a check then costs one test of a null pointer.
#pragma once

namespace panecast {

enum class FailurePoint {
  kRoom,    // a GrowableBuffer making room for more bytes, whether it must grow or not
  kCoding,  // the tile coder coding one image
};

// Asked at every failure point while set; true makes that call fail.
using FailureHook = bool (*)(FailurePoint point);
inline FailureHook failure_hook = nullptr;

inline bool FailureRequested(FailurePoint point) { return failure_hook && failure_hook(point); }

}  // namespace panecast
