// The attendee of the two-process decoding test, in a process of its own: it applies the
// packets the test sends to an attendee attached to its own window and hands back its
// composition surface's pixels after each one (decoding_peer_protocol.h).
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "attendee/attendee.h"
#include "decoding_peer_protocol.h"
#include "peer_process.h"
#include "test_window.h"

namespace {

using namespace decoding_peer;

struct Arguments {
  const char* picture = nullptr;
  uint32_t picture_bytes = 0;
  bool draw_all_once = false;
  int x = 0, y = 0, width = 0, height = 0;
};

bool Parse(int argc, char** argv, Arguments* out) {
  if (argc != 8) return false;
  char* end = nullptr;
  out->picture = argv[1];
  out->picture_bytes = std::strtoul(argv[2], &end, 10);
  if (*end || out->picture_bytes == 0) return false;
  const long draw = std::strtol(argv[3], &end, 10);
  if (*end || (draw != 0 && draw != 1)) return false;
  out->draw_all_once = draw == 1;
  int* place[] = {&out->x, &out->y, &out->width, &out->height};
  for (int i = 0; i < 4; ++i) {
    *place[i] = int(std::strtol(argv[4 + i], &end, 10));
    if (*end) return false;
  }
  return out->width > 0 && out->height > 0;
}

HWND CreateDisplayWindow(const Arguments& a) {
  WNDCLASSA wc = {};
  wc.lpfnWndProc = DefWindowProcA;
  wc.hInstance = GetModuleHandleA(nullptr);
  wc.hCursor = LoadCursor(nullptr, IDC_ARROW);
  wc.lpszClassName = "DecodingPeerDisplay";
  RegisterClassA(&wc);
  // Shown without activation: the presenter abandons a frame whenever the foreground
  // window changes under it.
  HWND window = CreateWindowExA(WS_EX_NOACTIVATE, wc.lpszClassName, "attendee",
                                WS_POPUP | WS_BORDER, a.x, a.y, a.width, a.height, nullptr,
                                nullptr, GetModuleHandleA(nullptr), nullptr);
  if (window) ShowWindow(window, SW_SHOWNOACTIVATE);
  return window;
}

}  // namespace

int main(int argc, char** argv) {
  Arguments args;
  if (!Parse(argc, argv, &args)) {
    std::fprintf(stderr, "usage: decoding_peer PICTURE BYTES DRAW_ALL_ONCE X Y W H\n");
    return 2;
  }
  HANDLE mapping = OpenFileMappingA(FILE_MAP_WRITE, FALSE, args.picture);
  auto* picture = static_cast<uint8_t*>(
      mapping ? MapViewOfFile(mapping, FILE_MAP_WRITE, 0, 0, args.picture_bytes) : nullptr);
  HWND window = CreateDisplayWindow(args);
  if (!picture || !window) {
    std::fprintf(stderr, "decoding_peer: no %s\n", picture ? "display window" : "picture mapping");
    return 3;
  }

  panecast::Attendee attendee;
  attendee.AttachWindow(window);
  attendee.set_draw_all_once(args.draw_all_once);
  panecast_test::MessagePipe pipe = panecast_test::PeerEnd();
  if (!pipe.Send(kReady, nullptr, 0)) return 4;

  panecast_test::PeerMessage message;
  // The test closes the pipe when it is done with us.
  while (pipe.Receive(&message, INFINITE)) {
    if (message.kind != kPacket || message.payload.size() < 2) {
      std::fprintf(stderr, "decoding_peer: unexpected message of kind %u\n", message.kind);
      return 5;
    }
    const int depth = message.payload[0];
    const bool applied = attendee.decoder().Apply(attendee, message.payload.data() + 1,
                                                  uint32_t(message.payload.size() - 1));
    uint8_t reply[5] = {uint8_t(applied)};
    if (HDC composition = attendee.composition_dc()) {
      const std::vector<uint8_t> pixels =
          panecast_test::BitmapPixels(HBITMAP(GetCurrentObject(composition, OBJ_BITMAP)), depth);
      if (pixels.size() > args.picture_bytes) {
        std::fprintf(stderr, "decoding_peer: a picture of %zu bytes does not fit\n", pixels.size());
        return 6;
      }
      std::memcpy(picture, pixels.data(), pixels.size());
      const uint32_t size = uint32_t(pixels.size());
      std::memcpy(reply + 1, &size, sizeof(size));
    }
    if (!pipe.Send(kApplied, reply, sizeof(reply))) return 4;
  }
  UnmapViewOfFile(picture);
  CloseHandle(mapping);
  DestroyWindow(window);
  return 0;
}
