// The attendee of the two-process decoding test, in a process of its own: it applies the
// packets the test sends to an attendee attached to its own window and hands back its
// composition surface's pixels after each one (decoding_peer_protocol.h).
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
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

// Accepts exactly seven arguments. A value with trailing characters is refused because
// strtol/strtoul must stop at the end of the string. BYTES must be above zero, DRAW_ALL_ONCE must
// be exactly 0 or 1, and X and Y may be any integer. Only W and H must be positive.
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

}  // namespace

// Exits with 2 on bad arguments and 3 when the mapping or window is missing. Otherwise it returns
// whatever AnswerTest returns.
int main(int argc, char** argv) {
  Arguments args;
  if (!Parse(argc, argv, &args)) {
    std::fprintf(stderr, "usage: decoding_peer PICTURE BYTES DRAW_ALL_ONCE X Y W H\n");
    return 2;
  }
  // The test creates and names the mapping, so this only opens it and maps the first BYTES bytes
  // writable.
  HANDLE mapping = OpenFileMappingA(FILE_MAP_WRITE, FALSE, args.picture);
  auto* picture = static_cast<uint8_t*>(
      mapping ? MapViewOfFile(mapping, FILE_MAP_WRITE, 0, 0, args.picture_bytes) : nullptr);
  HWND window =
      panecast_test::CreatePeerDisplayWindow("attendee", args.x, args.y, args.width, args.height);
  if (!picture || !window) {
    std::fprintf(stderr, "decoding_peer: no %s\n", picture ? "display window" : "picture mapping");
    return 3;
  }

  panecast::Attendee attendee;
  attendee.AttachWindow(window);
  attendee.set_draw_all_once(args.draw_all_once);
  panecast_test::MessagePipe pipe = panecast_test::PeerEnd();
  const int exit_code = panecast_test::AnswerTest(
      pipe, "decoding_peer", {kReady, {}},
      [&](panecast_test::PeerMessage& message, panecast_test::PeerMessage* reply,
          std::string* failure) {
        // Each message must be a kPacket carrying the depth byte and at least one packet byte.
        // Anything else ends the exchange as a failure.
        if (message.kind != kPacket || message.payload.size() < 2) {
          *failure = "not expected";
          return false;
        }
        const int depth = message.payload[0];
        const bool applied = attendee.decoder().Apply(attendee, message.payload.data() + 1,
                                                      uint32_t(message.payload.size() - 1));
        reply->kind = kApplied;
        // Byte 0 is the applied flag, and bytes 1 to 4 hold the picture size. The size stays zero
        // when there is no composition DC yet, which is the protocol's "before any key frame"
        // case.
        reply->payload = {uint8_t(applied), 0, 0, 0, 0};
        if (HDC composition = attendee.composition_dc()) {
          const std::vector<uint8_t> pixels = panecast_test::BitmapPixels(
              HBITMAP(GetCurrentObject(composition, OBJ_BITMAP)), depth);
          // Refusing a picture larger than the mapped view keeps the memcpy below inside the BYTES
          // bytes mapped.
          if (pixels.size() > args.picture_bytes) {
            *failure = "a picture of " + std::to_string(pixels.size()) + " bytes does not fit";
            return false;
          }
          std::memcpy(picture, pixels.data(), pixels.size());
          const uint32_t size = uint32_t(pixels.size());
          // The u32 size is copied in this process's native byte order, unaligned, right after the
          // flag.
          std::memcpy(&reply->payload[1], &size, sizeof(size));
        }
        return true;
      });
  UnmapViewOfFile(picture);
  CloseHandle(mapping);
  DestroyWindow(window);
  return exit_code;
}
