// Owners for COM on the setup program's worker thread: the apartment, entered for the
// duration of one action, and the interfaces it hands out.
#pragma once

#include <objbase.h>

#include <utility>

namespace installer {

// Enters a single-threaded apartment on this thread and leaves it at the end of the
// scope, but only when entering succeeded (a thread already in another apartment must
// not be uninitialised by us).
class ComApartment {
 public:
  ComApartment() : entered_(SUCCEEDED(CoInitialize(nullptr))) {}
  ~ComApartment() {
    if (entered_) CoUninitialize();
  }
  ComApartment(const ComApartment&) = delete;
  ComApartment& operator=(const ComApartment&) = delete;

 private:
  bool entered_;
};

// Holds one reference to a COM interface and releases it once.
template <typename Interface>
class ComInterface {
 public:
  ComInterface() = default;
  ~ComInterface() { reset(); }
  ComInterface(const ComInterface&) = delete;
  ComInterface& operator=(const ComInterface&) = delete;

  Interface* get() const { return p_; }
  Interface* operator->() const { return p_; }
  explicit operator bool() const { return p_ != nullptr; }
  // For CoCreateInstance and QueryInterface, which hand the reference back by pointer.
  void** out() {
    reset();
    return reinterpret_cast<void**>(&p_);
  }
  void reset() {
    if (p_) std::exchange(p_, nullptr)->Release();
  }

 private:
  Interface* p_ = nullptr;
};

}  // namespace installer
