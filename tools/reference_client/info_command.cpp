// The info command: which library was loaded, and one pass through a presenter's life.
#include <windows.h>

#include <cstdio>
#include <string>

#include "client_commands.h"

namespace panecast_client {

namespace {

// Reports the loaded library's file version, then takes one presenter through its life: it is
// created, several transmission depths are tried, one packet is captured and the presenter is
// destroyed. LibraryVersion reads the file's fixed version resource and formats its four 16-bit
// parts, falling back to "unknown" when there is no version block or the query fails. RunInfo
// returns before the depth and capture calls when the presenter cannot be created, and destroys it
// otherwise.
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

}  // namespace

int RunInfo(PanecastDll& dll) {
  std::printf("panecast.dll %s: all 22 exports bound by name\n",
              LibraryVersion("panecast.dll").c_str());
  if (!dll.InitializePresent()) {
    std::printf("presenter: could not be created\n");
    return kExitFailure;
  }
  // 12 is not among the depths the present command's usage lists, so its line shows how the
  // library answers a depth outside that set.
  const uint32_t depths[] = {8, 16, 24, 32, 12};
  for (uint32_t d : depths)
    std::printf("presenter: transmission depth %2u %s\n", d,
                dll.SetBitDepth(d) ? "accepted" : "refused");
  uint8_t* packet = nullptr;
  uint32_t length = 0, bands = 0;
  uint8_t key = 0;
  // key goes in as 0 and is read back, since the call reports through it whether the packet is a
  // key frame; a true result with a null packet still counts as no packet.
  if (dll.CaptureDesktop(&packet, &length, &key, &bands) && packet)
    std::printf("capture: %s frame %u, %u bytes, %u bands\n", key ? "key" : "difference",
                dll.GetFrameSeq(packet), length, bands);
  else
    std::printf("capture: no packet\n");
  dll.DestroyPresent();
  std::printf("presenter: destroyed\n");
  return kExitOk;
}

}  // namespace panecast_client
