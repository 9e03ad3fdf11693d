// The whole path an attendee runs on what the network brings, one viewing session per
// input: byte-order conversion, the section walk, the window list rebuilt from its
// section and the previous list, move prediction from the window cache, tiles and cursor
// bitmaps decoded into bounded buffers and XORed or copied onto the composition surface
// at the depth their format byte sets, the update limited to the bands of a piece, the
// masks of application sharing and the window-cache section.
//
// An input is a session (tests/frame_decoding/decoding_session.h): display settings,
// then packets applied in order to one decoder, so a key frame followed by difference
// frames reaches as deep as a real session. Every input starts a new decoder. Each packet
// is copied to a buffer of its own size, so reading one byte past it is caught.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>

#include "attendee/desktop_decoder.h"
#include "decoding_session.h"
#include "memory_display.h"

namespace {
// Larger frames get no surfaces, as when the system cannot provide them. Bands are a
// sixteenth of the height whatever the size, so small frames reach every path while a
// key frame costs little to clear.
constexpr int kLargestFrameSide = 512;
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  panecast_test::MemoryDisplay display(kLargestFrameSide);
  display.set_controls_presenter(data[0] & panecast_test::kSessionControlsPresenter);
  display.set_draw_all_once(data[0] & panecast_test::kSessionDrawAllOnce);
  panecast::DesktopDecoder decoder;
  panecast_test::ForEachSessionPacket(data, size, [&](const uint8_t* bytes, size_t length) {
    std::unique_ptr<uint8_t[]> packet(new uint8_t[length]);
    std::copy(bytes, bytes + length, packet.get());
    decoder.Apply(display, packet.get(), uint32_t(length));
  });
  return 0;
}
