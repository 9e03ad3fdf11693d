// Byte-order conversion of a whole packet, in place.
#include <cstddef>
#include <cstdint>
#include <utility>

#include "packet/packet_reader.h"

namespace panecast {

namespace {

// Walks a foreign-order packet, reversing fields in place; every step is bounded.
class Swapper {
 public:
  // end is an exclusive offset from p; every Take checks against it, so no step can write past the
  // packet or the current section.
  Swapper(uint8_t* p, size_t end) : p_(p), end_(end) {}
  size_t pos() const { return pos_; }
  bool ok() const { return ok_; }

  // Reverses two bytes in place and returns them read little-endian, that is the converted value;
  // returns 0 and fails when fewer than two remain.
  uint16_t Swap16() {
    if (!Take(2)) return 0;
    std::swap(p_[pos_ - 2], p_[pos_ - 1]);
    return LoadU16(p_ + pos_ - 2);
  }
  uint32_t Swap32() {
    if (!Take(4)) return 0;
    uint8_t* q = p_ + pos_ - 4;
    std::swap(q[0], q[3]);
    std::swap(q[1], q[2]);
    return LoadU32(q);
  }
  void Skip(size_t n) { Take(n); }
  // Narrows the walk to [pos, limit) for one section.
  void LimitTo(size_t limit) {
    if (limit > end_ || limit < pos_) ok_ = false;
    else end_ = limit;
  }
  void JumpTo(size_t pos, size_t end) {
    pos_ = pos;
    end_ = end;
  }

 private:
  bool Take(size_t n) {
    // Comparing with end_ - pos_ avoids the overflow pos_ + n could give; failure sticks, so every
    // later step does nothing.
    if (!ok_ || n > end_ - pos_) return ok_ = false;
    pos_ += n;
    return true;
  }
  uint8_t* p_;
  size_t end_;
  size_t pos_ = 0;
  bool ok_ = true;
};

// Count fields are swapped before the loops that use them, so each loop runs on the host value; a
// kind not listed here swaps nothing.
void SwapSectionBody(uint8_t kind, Swapper& s) {
  switch (kind) {
    case kSectionRemoteControl:
      s.Skip(1);
      s.Swap16();
      break;
    case kSectionPalette:
      s.Swap16();
      break;
    case kSectionWindowList: {
      s.Swap32();
      uint16_t windows = s.Swap16();
      uint16_t regions = s.Swap16();
      for (uint16_t i = 0; i < windows && s.ok(); ++i) {
        s.Swap32();
        s.Swap32();
        s.Skip(1);
        s.Swap16();
        s.Swap16();
      }
      for (uint16_t i = 0; i < regions && s.ok(); ++i) {
        s.Swap32();
        s.Swap16();
        s.Swap16();
        uint16_t rects = s.Swap16();
        // Each rectangle holds four i16 fields; the loop counter is 32 bits so 4 x 65535 does not
        // wrap.
        for (uint32_t r = 0; r < 4u * rects && s.ok(); ++r) s.Swap16();
      }
      break;
    }
    case kSectionTiles: {
      uint16_t tiles = s.Swap16();
      for (uint16_t i = 0; i < tiles && s.ok(); ++i) {
        s.Skip(2);
        for (int f = 0; f < 4; ++f) s.Swap16();
        // The data length is converted, then that many bytes are passed over unchanged: tile data
        // is not reordered.
        s.Skip(s.Swap32());
      }
      break;
    }
    case kSectionWindowCache: {
      uint16_t entries = s.Swap16();
      for (uint16_t i = 0; i < entries && s.ok(); ++i) {
        s.Swap32();
        s.Skip(1);
      }
      break;
    }
    case kSectionCursor: {
      s.Skip(1);
      s.Swap32();
      s.Swap16();
      s.Swap16();
      s.Skip(4);
      s.Swap16();
      s.Skip(2);
      s.Swap16();
      break;
    }
  }
}

}  // namespace

bool ConvertToHostOrder(uint8_t* packet, size_t length) {
  if (!packet || length < kHeaderLength) return false;
  if (packet[hdr::kFlags] & kFlagHostOrder) return true;
  size_t header_length = packet[hdr::kHeaderLength];
  bool key = (packet[hdr::kFlags] & kFlagKeyFrame) != 0;
  if (header_length != (key ? kKeyHeaderLength : kHeaderLength) || length < header_length)
    return false;
  // The first walk is bounded by the header: it skips header_length, swaps frame_seq and
  // present_time, and skips flags and section_mask.
  Swapper s(packet, header_length);
  s.Skip(1);
  s.Swap32();
  s.Swap32();
  s.Skip(2);
  if (key) {
    s.Swap16();
    s.Swap32();
    s.Swap16();
    s.Swap16();
  }
  uint8_t mask = packet[hdr::kSectionMask];
  if (mask & ~kAllSections) return false;
  size_t pos = header_length;
  for (int i = 0; i < kSectionCount && s.ok(); ++i) {
    uint8_t kind = uint8_t(1u << i);
    if (!(mask & kind)) continue;
    // Sections follow in ascending bit order; for example mask 0x09 puts the remote-control
    // section at header_length and the tiles section right after it.
    if (length - pos < kSectionHeadLength || packet[pos] != kind) return false;
    s.JumpTo(pos + 1, length);
    uint32_t section_length = s.Swap32();
    if (section_length < kSectionHeadLength || section_length > length - pos) return false;
    // The body walk is confined to this section, so a count inside it cannot reach into the next
    // one.
    s.LimitTo(pos + section_length);
    SwapSectionBody(kind, s);
    pos += section_length;
  }
  if (!s.ok()) return false;
  // The flag is set only after every section has been walked; a false return leaves it clear.
  packet[hdr::kFlags] |= kFlagHostOrder;
  return true;
}

}  // namespace panecast
