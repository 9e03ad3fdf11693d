// Feeds a peer's byte stream to the reference client's frame reader in pieces whose sizes
// the input chooses, read as a presenter's or an attendee's, and checks every frame it
// hands out against its type's bounds and sender, and that a refused stream keeps no
// more than it had.
#include <cstdint>
#include <cstdlib>

#include "frame_codec.h"

using namespace panecast_client;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  // The first byte sets the receive size, as a socket would cut the stream, and the side
  // that sends it.
  const size_t step = 1 + data[0] % 64;
  const FrameSender sender = data[0] & 0x80 ? FrameSender::kAttendee : FrameSender::kPresenter;
  ++data;
  --size;
  FrameReader reader(sender);
  for (size_t at = 0; at < size; at += step) {
    const size_t n = size - at < step ? size - at : step;
    if (!reader.Feed(data + at, n)) {
      // Refused once, refused for good: nothing more is kept.
      const size_t kept = reader.buffered();
      if (reader.Feed(data + at, n) || reader.buffered() != kept) std::abort();
    }
    Frame frame;
    while (reader.Next(&frame)) {
      if ((frame.type == FrameType::kPacket) != (sender == FrameSender::kPresenter)) std::abort();
      if (frame.type == FrameType::kPacket &&
          (frame.length < kMinPacketLength || frame.length > kMaxPacketLength))
        std::abort();
      if (frame.type == FrameType::kCommand &&
          frame.length > kCommandFixedLength + kMaxCommandIdLength)
        std::abort();
      // Touch every payload byte: the sanitizer checks they lie inside the buffer.
      volatile uint8_t sum = 0;
      for (uint32_t i = 0; i < frame.length; ++i) sum = sum + frame.payload[i];
    }
  }
  reader.Finish();
  return 0;
}
