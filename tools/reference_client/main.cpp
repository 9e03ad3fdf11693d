// Reference conference client. It binds panecast.dll by name, as any client does.
//
//   panecast_client info   the library's version and its exports, a presenter's life cycle
#include <windows.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "panecast_binding.h"

namespace {

std::string LibraryVersion(const char* path) {
  DWORD ignored = 0;
  DWORD size = GetFileVersionInfoSizeA(path, &ignored);
  if (!size) return "unknown";
  std::string block(size, '\0');
  VS_FIXEDFILEINFO* fixed = nullptr;
  UINT len = 0;
  if (!GetFileVersionInfoA(path, 0, size, &block[0]) ||
      !VerQueryValueA(&block[0], "\\", reinterpret_cast<void**>(&fixed), &len))
    return "unknown";
  char text[64];
  std::snprintf(text, sizeof(text), "%lu.%lu.%lu.%lu", fixed->dwFileVersionMS >> 16,
                fixed->dwFileVersionMS & 0xFFFF, fixed->dwFileVersionLS >> 16,
                fixed->dwFileVersionLS & 0xFFFF);
  return text;
}

int Info(PanecastDll& dll) {
  std::printf("panecast.dll %s: all 22 exports bound by name\n",
              LibraryVersion("panecast.dll").c_str());
  if (!dll.InitializePresent()) {
    std::printf("presenter: could not be created\n");
    return 1;
  }
  const uint32_t depths[] = {8, 16, 24, 32, 12};
  for (uint32_t d : depths)
    std::printf("presenter: transmission depth %2u %s\n", d,
                dll.SetBitDepth(d) ? "accepted" : "refused");
  uint8_t* packet = nullptr;
  uint32_t length = 0, bands = 0;
  uint8_t key = 0;
  if (dll.CaptureDesktop(&packet, &length, &key, &bands) && packet)
    std::printf("capture: %s frame %u, %u bytes, %u bands\n", key ? "key" : "difference",
                dll.GetFrameSeq(packet), length, bands);
  else
    std::printf("capture: no packet\n");
  dll.DestroyPresent();
  std::printf("presenter: destroyed\n");
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  PanecastDll dll;
  if (!dll.Load()) {
    std::fprintf(stderr, "panecast.dll: %s\n",
                 dll.module ? ("missing exports: " + dll.missing).c_str() : "cannot be loaded");
    return 2;
  }
  const char* command = argc > 1 ? argv[1] : "info";
  int rc = 2;
  if (std::strcmp(command, "info") == 0)
    rc = Info(dll);
  else
    std::fprintf(stderr, "usage: panecast_client info\n");
  dll.Unload();
  return rc;
}
