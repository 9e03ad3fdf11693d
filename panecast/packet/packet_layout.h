// Share packet layout: the one description of the wire format, used by the packet
// writer, the reader, the byte-order conversion and the piece splitter.
//
// A packet is a header followed by up to six sections. All multi-byte fields are in the
// writer's host order, little-endian, which header flag HostOrder states; fields follow
// each other without gaps.
//
// Header (11 bytes; 21 on key frames):
//   0  u8   header_length   21 on a key frame, else 11; sections start here
//   1  u32  frame_seq
//   5  u32  present_time    ms since the presenter's first capture
//   9  u8   flags           bit0 KeyFrame, bit1 HostOrder, bit2 MorePieces
//  10  u8   section_mask    one bit per section present (the section kinds below)
//  11  u16  version         key frames only, 1
//  13  u32  app_share       key frames only, 0xFFFFFFFF when sharing chosen processes
//  17  u16  screen_width    key frames only
//  19  u16  screen_height   key frames only
//
// A key frame of version 2 or more keeps these fields in their places but may frame the
// rest as its version likes (a longer header, other sections, either byte order): a reader
// takes only these fields from it, and passes over its sections and the packets after it
// until a key frame of version 1 or less.
//
// Every section starts with u8 kind (its bit in section_mask) and u32 length (the whole
// section including these 5 bytes). Sections stand in ascending kind order, each once.
//
// Remote control (1):  u8 state (1..4), u16 n (0..512), n id bytes.
// Palette (2):         u16 count (256), count x {blue, green, red}.
// Window list (4):     u32 foreground window, u16 W, u16 R,
//                      W x WindowEntry {u32 id, u32 process match, u8 show state,
//                                       i16 left, i16 top}                    (13 bytes)
//                      R x RegionRecord {u32 id, u16 width, u16 height, u16 k,
//                                        k x {i16 left, top, right, bottom}}  (10 + 8k)
// Tiles (8):           u16 count, count x TileHeader {u8 band, u8 format, u16 x, u16 y,
//                                                     u16 width, u16 height, u32 L}
//                      (14 bytes) each followed by L data bytes.
// Window cache (16):   u16 count, count x {u32 window id, u8 action}.
// Cursor (32):         CursorHead (25 bytes, below), mask data, colour data.
//
// Tile format byte: bits 3..5 depth code (3 = 8, 4 = 16, 5 = 24, 6 = 32 bits per pixel),
// bits 0..2 coding (1 XOR-zlib, 2 JPEG, 3 zlib). Decoded tile pixels are a bottom-up DIB
// with rows padded to 4 bytes.
#pragma once

#include <cstddef>
#include <cstdint>

namespace panecast {

constexpr size_t kHeaderLength = 11;
constexpr size_t kKeyHeaderLength = 21;
constexpr size_t kSectionHeadLength = 5;

namespace hdr {
constexpr size_t kHeaderLength = 0;
constexpr size_t kFrameSeq = 1;
constexpr size_t kPresentTime = 5;
constexpr size_t kFlags = 9;
constexpr size_t kSectionMask = 10;
constexpr size_t kVersion = 11;
constexpr size_t kAppShare = 13;
constexpr size_t kScreenWidth = 17;
constexpr size_t kScreenHeight = 19;
}  // namespace hdr

enum PacketFlags : uint8_t {
  kFlagKeyFrame = 0x01,
  kFlagHostOrder = 0x02,
  kFlagMorePieces = 0x04,
};

enum SectionKind : uint8_t {
  kSectionRemoteControl = 0x01,
  kSectionPalette = 0x02,
  kSectionWindowList = 0x04,
  kSectionTiles = 0x08,
  kSectionWindowCache = 0x10,
  kSectionCursor = 0x20,
};
constexpr uint8_t kAllSections = 0x3F;
constexpr int kSectionCount = 6;

constexpr uint16_t kPacketVersion = 1;
constexpr uint32_t kAppShareOn = 0xFFFFFFFFu;
constexpr uint32_t kProcessMatch = 0xFFFFFFFFu;

// The remote-control section's states.
enum RemoteControlState : uint8_t {
  RC_CONTROL = 1,   // the attendee whose id follows drives the presenter
  RC_ENDED = 2,     // control has ended, at either end
  RC_IDLE = 3,      // nobody controls
  RC_POINTER = 4,   // the attendee whose id follows shows a pointer dot, nothing injected
};

constexpr size_t kMaxControllerId = 512;
constexpr size_t kRemoteControlFixed = 8;   // kind, length, state, n
constexpr size_t kPaletteEntries = 256;
constexpr size_t kPaletteFixed = 7;         // kind, length, count
constexpr size_t kWindowListFixed = 13;     // kind, length, foreground, W, R
constexpr size_t kWindowEntrySize = 13;
constexpr size_t kRegionRecordFixed = 10;   // id, width, height, k
constexpr size_t kShapeRectSize = 8;
constexpr size_t kTilesFixed = 7;           // kind, length, count
constexpr size_t kTileHeaderSize = 14;
constexpr size_t kWindowCacheFixed = 7;     // kind, length, count
constexpr size_t kCacheEntrySize = 5;
constexpr size_t kCursorHeadSize = 25;

enum ShowState : uint8_t { kShownNormal = 1, kShownMinimised = 2 };

enum TileCoding : uint8_t { kCodingXorZlib = 1, kCodingJpeg = 2, kCodingZlib = 3 };

enum CacheAction : uint8_t { kCacheWholeVisible = 1, kCacheChangedPart = 2 };

enum CursorFlags : uint8_t {
  kCursorAlwaysSet = 0x03,
  kCursorHasShape = 0x04,
  kCursorHasMask = 0x08,
  kCursorHasColour = 0x10,
};

// Depth codes of the format byte.
inline uint8_t DepthCode(int bits_per_pixel) {
  switch (bits_per_pixel) {
    case 8: return 3;
    case 16: return 4;
    case 24: return 5;
    case 32: return 6;
    default: return 0;
  }
}
// Bits per pixel for a depth code, or 0 for a code that names no depth.
inline int DepthFromCode(uint8_t code) {
  switch (code) {
    case 3: return 8;
    case 4: return 16;
    case 5: return 24;
    case 6: return 32;
    default: return 0;
  }
}
inline uint8_t FormatByte(int bits_per_pixel, TileCoding coding) {
  return uint8_t((DepthCode(bits_per_pixel) << 3) | coding);
}
inline uint8_t FormatDepthCode(uint8_t format) { return (format >> 3) & 7; }
inline uint8_t FormatCoding(uint8_t format) { return format & 7; }

// Bytes in one bottom-up DIB row of `width` pixels at `bits_per_pixel`, padded to 4.
inline size_t DibRowBytes(int width, int bits_per_pixel) {
  return ((size_t(bits_per_pixel) * size_t(width) + 31) / 32) * 4;
}

// Fields of one tile header, in host form.
struct TileHeader {
  uint8_t band = 0;
  uint8_t format = 0;
  uint16_t x = 0;
  uint16_t y = 0;
  uint16_t width = 0;
  uint16_t height = 0;
  uint32_t data_length = 0;
};

// Fields of the cursor section's head after kind and length, in host form.
struct CursorHead {
  uint8_t flags = kCursorAlwaysSet;
  uint32_t cursor_id = 0;
  uint16_t x = 0;
  uint16_t y = 0;
  uint8_t hot_x = 0;
  uint8_t hot_y = 0;
  uint8_t mask_width = 0;
  uint8_t mask_height = 0;
  uint16_t mask_length = 0;
  uint8_t colour_width = 0;
  uint8_t colour_height = 0;
  uint16_t colour_length = 0;
  uint8_t format = 0;
};

// A window-shape rectangle, screen coordinates, right and bottom exclusive.
struct ShapeRect {
  int16_t left = 0;
  int16_t top = 0;
  int16_t right = 0;
  int16_t bottom = 0;
};

}  // namespace panecast
