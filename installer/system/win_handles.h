// Owners for the setup program's kernel, registry, search, window and GDI handles: each
// is released once, when its owner goes out of scope or is reset.
#pragma once

#include <windows.h>

#include <utility>

namespace installer {

template <typename Handle, typename Traits>
class OwnedHandle {
 public:
  OwnedHandle() = default;
  explicit OwnedHandle(Handle h) : h_(h) {}
  ~OwnedHandle() { reset(); }
  OwnedHandle(OwnedHandle&& o) noexcept : h_(std::exchange(o.h_, Traits::Invalid())) {}
  OwnedHandle& operator=(OwnedHandle&& o) noexcept {
    if (this != &o) {
      reset();
      h_ = std::exchange(o.h_, Traits::Invalid());
    }
    return *this;
  }
  OwnedHandle(const OwnedHandle&) = delete;
  OwnedHandle& operator=(const OwnedHandle&) = delete;

  Handle get() const { return h_; }
  // For calls that hand a new handle back through a pointer.
  Handle* out() {
    reset();
    return &h_;
  }
  explicit operator bool() const { return h_ != Traits::Invalid(); }
  void reset(Handle h = Traits::Invalid()) {
    if (h_ != Traits::Invalid()) Traits::Release(h_);
    h_ = h;
  }
  Handle release() { return std::exchange(h_, Traits::Invalid()); }

 private:
  Handle h_ = Traits::Invalid();
};

struct RegistryKeyTraits {
  static HKEY Invalid() { return nullptr; }
  static void Release(HKEY h) { RegCloseKey(h); }
};
struct FindHandleTraits {
  static HANDLE Invalid() { return INVALID_HANDLE_VALUE; }
  static void Release(HANDLE h) { FindClose(h); }
};
struct KernelHandleTraits {
  static HANDLE Invalid() { return nullptr; }
  static void Release(HANDLE h) { CloseHandle(h); }
};
struct FileHandleTraits {
  static HANDLE Invalid() { return INVALID_HANDLE_VALUE; }
  static void Release(HANDLE h) { CloseHandle(h); }
};
struct ModuleTraits {
  static HMODULE Invalid() { return nullptr; }
  static void Release(HMODULE h) { FreeLibrary(h); }
};
struct WindowTraits {
  static HWND Invalid() { return nullptr; }
  static void Release(HWND h) { DestroyWindow(h); }
};

// Fonts, brushes and bitmaps: HGDIOBJ, so that one owner serves them all.
struct GdiObjectTraits {
  static HGDIOBJ Invalid() { return nullptr; }
  static void Release(HGDIOBJ h) { DeleteObject(h); }
};

using RegistryKey = OwnedHandle<HKEY, RegistryKeyTraits>;
using FindHandle = OwnedHandle<HANDLE, FindHandleTraits>;
using KernelHandle = OwnedHandle<HANDLE, KernelHandleTraits>;  // threads, processes, events
using FileHandle = OwnedHandle<HANDLE, FileHandleTraits>;      // from CreateFile
using LoadedModule = OwnedHandle<HMODULE, ModuleTraits>;  // from LoadLibrary
using OwnedWindow = OwnedHandle<HWND, WindowTraits>;
using GdiObject = OwnedHandle<HGDIOBJ, GdiObjectTraits>;

}  // namespace installer
