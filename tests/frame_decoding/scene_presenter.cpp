/*
 * Builds real share packets from a scripted desktop of windows, for tests of the attendee's
 * decoder. Capture renders the background and windows into screen_, builds the window list and
 * lets the tracker predict moves. It then marks changed areas against reference_ and writes, in
 * order: header, remote control, palette, window list, tiles, window cache and cursor. reference_
 * takes each sent tile's screen pixels, so it holds what an attendee holds. The sent_* fields
 * remember what went out, so unchanged state is not resent; a key frame clears them.
 * ToForeignOrder rewrites a finished packet in the other byte order.
 */
#include "scene_presenter.h"

#include <algorithm>
#include <cstdio>
#include <unordered_map>
#include <utility>

#include "packet/byte_io.h"
#include "packet/packet_reader.h"
#include "presenter/screen_bands.h"

namespace panecast_test {

using namespace panecast;

namespace {

// These are palette entries 215, 51 and 43 (the cube's (5,5,5), (1,2,3) and (1,1,1)), so text
// windows survive 8-bit frames exactly.
constexpr uint32_t kWhite = 0x00FFFFFFu, kInk = 0x00333333u, kTitle = 0x00336699u;

// Entries 0..215 are a cube of 0x33 steps, index = 36*r + 6*g + b. Entries 216..255 are greys 8 +
// 6k per channel, from 0x080808 up to 0xF2F2F2. index maps a colour back to its entry for 8-bit
// tiles.
struct Palette {
  uint32_t colours[256];
  std::unordered_map<uint32_t, uint8_t> index;
  Palette() {
    for (int i = 0; i < 216; ++i)
      colours[i] = uint32_t((i / 36) * 0x33) << 16 | uint32_t((i / 6 % 6) * 0x33) << 8 |
                   uint32_t(i % 6 * 0x33);
    for (int i = 216; i < 256; ++i) {
      const uint32_t v = uint32_t(8 + (i - 216) * 6);
      colours[i] = v << 16 | v << 8 | v;
    }
    // Filling from 255 down lets the lower entry win if two entries share a colour.
    for (int i = 255; i >= 0; --i) index[colours[i]] = uint8_t(i);
  }
};

const Palette& ThePalette() {
  static const Palette palette;
  return palette;
}

uint32_t Mix(uint32_t x, uint32_t y, uint32_t seed, uint32_t version) {
  uint32_t h = x * 73856093u ^ y * 19349663u ^ seed * 83492791u ^ version * 2654435761u;
  h ^= h >> 13;
  h *= 0x5bd1e995u;
  return h ^ (h >> 15);
}

// Each pixel's content depends only on window-relative coordinates, seed and version, so a moved
// window repaints identically.
uint32_t WindowPixel(const SceneWindow& w, int x, int y) {
  const int rx = x - w.rect.left, ry = y - w.rect.top;
  // Pixels outside a non-empty changing rect always use version 0, so only that part shows new
  // content.
  const uint32_t version = w.changing.empty() || w.changing.Contains(rx, ry) ? w.version : 0;
  // Blocks: one palette colour per 8x8 block, chosen by the hash.
  if (w.style == WindowStyle::kBlocks)
    return ScenePalette()[Mix(uint32_t(rx / 8), uint32_t(ry / 8), w.seed, version) & 255];
  // Text: a title bar, then lines of dark glyph strokes on white.
  if (ry < 22) return kTitle;
  // Glyph cells are 9 wide and 16 tall. Ink falls on cell rows 4..12 and columns 0..6, with about
  // 30% of those pixels set.
  const int line = ry % 16, column = rx % 9;
  const bool ink = line > 3 && line < 13 && column < 7 &&
                   Mix(uint32_t(rx), uint32_t(ry), w.seed, version) % 100 < 30;
  return ink ? kInk : kWhite;
}

// A 16-pixel checkerboard of entries 43 (0x333333) and 86 (0x666666).
uint32_t BackgroundPixel(int x, int y) {
  return ScenePalette()[((x / 16 + y / 16) & 1) ? 43 : 86];
}

uint32_t Rgb(uint32_t pixel) { return pixel & 0x00FFFFFFu; }

// At 16 bits, only the top five bits of each channel count. For example, 0x00FF8040 gives
// (31<<10)|(16<<5)|8 = 0x7E08. Other depths compare full RGB; 8 bits is exact because every scene
// pixel is a palette entry.
uint32_t AtDepth(uint32_t pixel, int depth) {
  if (depth != 16) return Rgb(pixel);
  return (pixel >> 19 & 31) << 10 | (pixel >> 11 & 31) << 5 | (pixel >> 3 & 31);
}

void Swap16(uint8_t* p) { std::swap(p[0], p[1]); }
void Swap32(uint8_t* p) {
  std::swap(p[0], p[3]);
  std::swap(p[1], p[2]);
}

}  // namespace

const uint32_t* ScenePalette() { return ThePalette().colours; }

// Compares at the given depth, but the reported colours are the full RGB of both pictures.
std::string FirstDifference(const PixelPicture& a, const PixelPicture& b, int depth) {
  if (a.width() != b.width() || a.height() != b.height()) return "sizes differ";
  for (int y = 0; y < a.height(); ++y)
    for (int x = 0; x < a.width(); ++x)
      if (AtDepth(a.row(y)[x], depth) != AtDepth(b.row(y)[x], depth)) {
        char text[64];
        std::snprintf(text, sizeof(text), "%d,%d %06x %06x", x, y, Rgb(a.row(y)[x]),
                      Rgb(b.row(y)[x]));
        return text;
      }
  return "";
}

bool SameAtDepth(const PixelPicture& a, const PixelPicture& b, int depth) {
  return FirstDifference(a, b, depth).empty();
}

// The tracker's clock reads ticks_ through this, so advance_ticks is seen by it. reference_ is
// allocated by the first Capture.
ScenePresenter::ScenePresenter(int width, int height, int depth, TileCoding coding,
                               int coding_workers)
    : width_(width),
      height_(height),
      depth_(depth),
      coding_(coding),
      tracker_([this] { return ticks_; }),
      tile_coder_(coding_workers) {
  screen_.Allocate(width, height);
}

void ScenePresenter::set_cursor(uint32_t id, int x, int y, bool colour) {
  cursor_id_ = id;
  cursor_x_ = x;
  cursor_y_ = y;
  cursor_colour_ = colour;
}

void ScenePresenter::set_remote_control(uint8_t state, const std::string& id) {
  rc_state_ = state;
  rc_id_ = id;
}

// The background is painted first. Windows are then painted from the back of windows_ (the bottom)
// forward, so the topmost window ends on top.
void ScenePresenter::Render() {
  for (int y = 0; y < height_; ++y)
    for (int x = 0; x < width_; ++x) screen_.row(y)[x] = BackgroundPixel(x, y);
  for (auto w = windows_.rbegin(); w != windows_.rend(); ++w) {
    // Windows with seed 0 are listed but never painted.
    if (w->minimised || w->seed == 0) continue;
    const std::vector<ScreenRect> whole = {w->rect};
    // Each shape rect is cut to the window rect and then to the screen, so an oversized shape
    // cannot paint outside either.
    for (const ScreenRect& part : w->shape.empty() ? whole : w->shape) {
      const ScreenRect r = screen_.Clip({std::max(part.left, w->rect.left),
                                         std::max(part.top, w->rect.top),
                                         std::min(part.right, w->rect.right),
                                         std::min(part.bottom, w->rect.bottom)});
      for (int y = r.top; y < r.bottom; ++y)
        for (int x = r.left; x < r.right; ++x) screen_.row(y)[x] = WindowPixel(*w, x, y);
    }
  }
}

void ScenePresenter::BuildList(WindowList* list) const {
  list->Clear(foreground_);
  for (const SceneWindow& w : windows_) {
    WindowRecord r;
    r.window_id = w.id;
    r.process_match = w.shared ? kProcessMatch : 0;
    r.show_state = w.minimised ? kShownMinimised : kShownNormal;
    // Minimised windows are listed off screen at -32000 but keep their size.
    r.left = w.minimised ? -32000 : w.rect.left;
    r.top = w.minimised ? -32000 : w.rect.top;
    r.width = w.rect.right - w.rect.left;
    r.height = w.rect.bottom - w.rect.top;
    list->Append(r, w.shape.data(), uint32_t(w.shape.size()));
  }
}

// The first pass turns each row's runs of differing pixels into one-row rects. For example, pixels
// 3..6 of row 5 give {3,5,7,6}.
void ScenePresenter::FindChanges() {
  runs_.clear();
  for (int y = 0; y < height_; ++y) {
    const uint32_t *now = screen_.row(y), *held = reference_.row(y);
    for (int x = 0; x < width_;) {
      if (Rgb(now[x]) == Rgb(held[x])) {
        ++x;
        continue;
      }
      const int start = x;
      while (x < width_ && Rgb(now[x]) != Rgb(held[x])) ++x;
      runs_.push_back({start, y, x, y + 1});
    }
  }
  differing_.SetRects(runs_.data(), runs_.size());
  // As the library's presenter marks them: the whole visible part of a window with a
  // changed pixel, or its part in the focus when all its changes lie there, and the
  // changed pixels of the desktop between the windows.
  changed_.Clear();
  for (const WindowRecord& r : list_) {
    // Windows are taken in list order. Each window's visible part is removed from differing_
    // below, so a pixel counts for the first window that shows it, and what is left belongs to the
    // desktop.
    if (!tracker_.VisibleRegion(r.window_id, list_, width_, height_, &visible_)) continue;
    band_.CopyFrom(visible_);
    if (band_.Intersect(differing_)) {
      // If nothing differing lies outside the focus and a focus exists, only the window's part in
      // the focus is marked.
      band_.Subtract(focus_);
      if (band_.empty() && !focus_.empty()) visible_.Intersect(focus_);
      changed_.Unite(visible_);
    }
    differing_.Subtract(visible_);
  }
  changed_.Unite(differing_);
}

// The buffer is zeroed first so row padding is deterministic. Row k holds screen row bottom-1-k,
// and 24-bit pixels are stored blue, green, red.
void ScenePresenter::ReadTile(const ScreenRect& r, bool by_xor, uint8_t* pixels) const {
  const int w = r.right - r.left, h = r.bottom - r.top;
  const size_t row_bytes = DibRowBytes(w, depth_);
  std::fill_n(pixels, row_bytes * size_t(h), uint8_t(0));  // row padding included
  for (int k = 0; k < h; ++k) {
    const int y = r.bottom - 1 - k;  // bottom-up rows
    uint8_t* out = pixels + size_t(k) * row_bytes;
    for (int i = 0; i < w; ++i) {
      const uint32_t now = Rgb(screen_.row(y)[r.left + i]);
      // The XOR uses reference_ before WriteTiles copies the tile into it; reversing that order
      // would XOR with the new pixels.
      const uint32_t v = by_xor ? now ^ Rgb(reference_.row(y)[r.left + i]) : now;
      switch (depth_) {
        case 32:
          StoreU32(out + 4 * i, v);
          break;
        case 24:
          out[3 * i] = uint8_t(v);
          out[3 * i + 1] = uint8_t(v >> 8);
          out[3 * i + 2] = uint8_t(v >> 16);
          break;
        case 16:
          StoreU16(out + 2 * i, uint16_t(AtDepth(v, 16)));
          break;
        case 8: {
          // 8-bit tiles look up the un-XORed colour; a colour outside the palette becomes entry 0.
          auto found = ThePalette().index.find(now);
          out[i] = found == ThePalette().index.end() ? 0 : found->second;
          break;
        }
      }
    }
  }
}

void ScenePresenter::WriteTiles() {
  const ScreenBands bands(height_);
  // 8-bit tiles are never XORed, even when the coding asks for it.
  const bool by_xor = coding_ == kCodingXorZlib && depth_ >= 16;
  const uint8_t format = FormatByte(depth_, coding_);
  bool section_open = false;
  for (int b = 0; b < bands.count(); ++b) {
    band_.CopyFrom(changed_);
    if (!band_.IntersectRect({0, bands[b].top, width_, bands[b].bottom})) continue;
    // The tile section opens only once some band holds a change, so an unchanged frame carries
    // none.
    if (!section_open) {
      writer_.BeginTiles();
      section_open = true;
    }
    for (const ScreenRect& r : band_) {
      TileHeader header{uint8_t(b), format, uint16_t(r.left), uint16_t(r.top),
                        uint16_t(r.right - r.left), uint16_t(r.bottom - r.top), 0};
      uint8_t* pixels = tile_coder_.BeginTile(writer_, header);
      if (pixels) ReadTile(r, by_xor, pixels);
      // reference_ takes the tile even if coding then fails.
      reference_.Copy(r, screen_, r.left, r.top);
      // On failure, coded tiles are dropped and Finish is skipped. tile_count_ keeps the 0 that
      // Capture set.
      if (!pixels || !tile_coder_.EndTile(writer_)) {
        tile_coder_.Drop();
        return;
      }
    }
  }
  tile_coder_.Finish(writer_);
  tile_count_ = writer_.tile_count();
}

void ScenePresenter::WriteCursor() {
  // Only a new cursor id or position is sent.
  if (!cursor_id_ ||
      (cursor_id_ == sent_cursor_id_ && cursor_x_ == sent_cursor_x_ && cursor_y_ == sent_cursor_y_))
    return;
  const int cursor_depth = CursorDepthFor(depth_);
  // Cursor shapes use JPEG when tiles do, and zlib otherwise; they are never XORed.
  const TileCoding coding = coding_ == kCodingJpeg ? kCodingJpeg : kCodingZlib;
  CursorHead head;
  head.cursor_id = cursor_id_;
  head.x = uint16_t(cursor_x_);
  head.y = uint16_t(cursor_y_);
  head.format = FormatByte(cursor_depth, coding);
  std::vector<uint8_t> mask, colour;
  // A shape goes out once per cursor id after each key frame, because key frames clear
  // sent_shapes_. Later moves send only the head, with empty mask and colour.
  if (std::find(sent_shapes_.begin(), sent_shapes_.end(), cursor_id_) == sent_shapes_.end()) {
    // An arrow-like mask: AND half above the XOR half, twice the cursor's height.
    const int w = 32, h = cursor_colour_ ? 32 : 64;
    const auto code = [&](int width, int height, uint32_t seed, std::vector<uint8_t>* out) {
      // Bytes are hashed by index/8, so the bitmap has runs of eight equal bytes.
      std::vector<uint8_t> pixels(DibRowBytes(width, cursor_depth) * size_t(height));
      for (size_t i = 0; i < pixels.size(); ++i)
        pixels[i] = uint8_t(Mix(uint32_t(i / 8), seed, cursor_id_, 0));
      // The output is sized to the coder's bound, then shrunk to the bytes actually written.
      out->resize(TileEncoder::CodedBound(coding, width, height, cursor_depth));
      out->resize(encoder_.Encode(coding, pixels.data(), width, height, cursor_depth, out->data(),
                                  out->size()));
    };
    code(w, h, 1, &mask);
    head.flags |= kCursorHasShape | kCursorHasMask;
    head.hot_x = 5;
    head.hot_y = 6;
    head.mask_width = uint8_t(w);
    head.mask_height = uint8_t(h);
    head.mask_length = uint16_t(mask.size());
    if (cursor_colour_) {
      code(w, 32, 2, &colour);
      head.flags |= kCursorHasColour;
      head.colour_width = uint8_t(w);
      head.colour_height = 32;
      head.colour_length = uint16_t(colour.size());
    }
    sent_shapes_.push_back(cursor_id_);
  }
  writer_.AddCursor(head, mask.data(), colour.data());
  sent_cursor_id_ = cursor_id_;
  sent_cursor_x_ = cursor_x_;
  sent_cursor_y_ = cursor_y_;
}

bool ScenePresenter::Capture(bool key) {
  // The first capture is always a key frame. A key frame gives a zeroed reference and a fresh
  // tracker, and clears the sent state so remote control, cursor and shapes go out again.
  if (key || !started_) {
    key = true;
    started_ = true;
    reference_.Allocate(width_, height_);
    tracker_.Reset();
    // State 3 with an empty id matches the defaults, so the default remote control is never sent.
    sent_rc_state_ = 3;
    sent_rc_id_.clear();
    sent_shapes_.clear();
    sent_cursor_id_ = 0;
  }
  Render();
  BuildList(&list_);
  tracker_.SetCurrent(list_);
  if (key) {
    changed_.SetRect({0, 0, width_, height_});
  } else {
    // Moves are predicted on reference_ before FindChanges, so a moved window's pixels there
    // already match and need no tiles.
    tracker_.PredictMoves(reference_, width_, height_, TrackerSide::kPresenter);
    FindChanges();
  }
  if (share_processes_) {
    tracker_.SharedArea(width_, height_, &shared_);
    // With app sharing, only areas the tracker reports as shared are sent.
    changed_.Intersect(shared_);
  }

  KeyFrameFields fields;
  fields.app_share = share_processes_ ? kAppShareOn : 0;
  fields.screen_width = uint16_t(width_);
  fields.screen_height = uint16_t(height_);
  // The key-frame fields go in only on key frames.
  writer_.Begin(frame_seq_, ticks_, key ? &fields : nullptr);
  if (rc_state_ != sent_rc_state_ || rc_id_ != sent_rc_id_) {
    writer_.AddRemoteControl(rc_state_, reinterpret_cast<const uint8_t*>(rc_id_.data()),
                             uint16_t(rc_id_.size()));
    sent_rc_state_ = rc_state_;
    sent_rc_id_ = rc_id_;
  }
  if (key && depth_ == 8) {
    // The palette goes out as blue, green, red triples, only in 8-bit key frames.
    uint8_t bgr[3 * 256];
    for (int i = 0; i < 256; ++i) {
      bgr[3 * i] = uint8_t(ScenePalette()[i]);
      bgr[3 * i + 1] = uint8_t(ScenePalette()[i] >> 8);
      bgr[3 * i + 2] = uint8_t(ScenePalette()[i] >> 16);
    }
    writer_.AddPalette(bgr);
  }
  if (key || !tracker_.ListsEqual()) tracker_.WriteWindowListSection(writer_);
  tile_count_ = 0;
  WriteTiles();
  // The cache is updated after WriteTiles has copied the sent tiles into reference_.
  if (!changed_.empty()) {
    tracker_.UpdateCache(reference_, changed_, width_, height_, TrackerSide::kPresenter);
    tracker_.WriteWindowCacheSection(writer_);
  }
  tracker_.KeepAsPrevious();
  WriteCursor();
  // If the packet cannot be finished, frame_seq_ is not advanced.
  if (!writer_.Finish()) return false;
  ++frame_seq_;
  return true;
}

// A packet that fails to parse is left unchanged.
void ToForeignOrder(std::vector<uint8_t>& packet) {
  PacketView v;
  if (!ParsePacket(packet.data(), packet.size(), &v)) return;
  uint8_t* p = packet.data();
  // The sections first: walking them needs their counts in host order.
  for (const SectionSpan& section : v.sections) {
    if (!section) continue;
    // Converts the parsed section pointer into a writable pointer into the same bytes.
    uint8_t* s = p + (section.data - p);
    uint8_t* b = s + kSectionHeadLength;
    switch (s[0]) {
      case kSectionRemoteControl:
        Swap16(b + 1);
        break;
      case kSectionPalette:
        Swap16(b);
        break;
      case kSectionWindowList: {
        // Counts are read before their bytes are swapped, because the loops below need them in
        // host order.
        const uint16_t windows = LoadU16(b + 4), regions = LoadU16(b + 6);
        Swap32(b);
        Swap16(b + 4);
        Swap16(b + 6);
        uint8_t* q = b + 8;
        for (uint16_t i = 0; i < windows; ++i, q += kWindowEntrySize) {
          Swap32(q);
          Swap32(q + 4);
          Swap16(q + 9);
          Swap16(q + 11);
        }
        for (uint16_t i = 0; i < regions; ++i) {
          // The rect count is the third 16-bit field; it is read before the loop below swaps it.
          const uint16_t rects = LoadU16(q + 8);
          Swap32(q);
          for (int f = 0; f < 3; ++f) Swap16(q + 4 + 2 * f);
          for (int c = 0; c < 4 * rects; ++c) Swap16(q + kRegionRecordFixed + 2 * c);
          q += kRegionRecordFixed + kShapeRectSize * rects;
        }
        break;
      }
      case kSectionTiles: {
        const uint16_t tiles = LoadU16(b);
        Swap16(b);
        uint8_t* q = b + 2;
        for (uint16_t i = 0; i < tiles; ++i) {
          // The tile's length is read before it is swapped, because it gives the next tile's
          // position.
          const uint32_t length = LoadU32(q + 10);
          for (int f = 0; f < 4; ++f) Swap16(q + 2 + 2 * f);
          Swap32(q + 10);
          q += kTileHeaderSize + length;
        }
        break;
      }
      case kSectionWindowCache: {
        const uint16_t entries = LoadU16(b);
        Swap16(b);
        for (uint16_t i = 0; i < entries; ++i) Swap32(b + 2 + kCacheEntrySize * i);
        break;
      }
      case kSectionCursor:
        Swap32(b + 1);
        Swap16(b + 5);
        Swap16(b + 7);
        Swap16(b + 13);
        Swap16(b + 17);
        break;
    }
    // Each section's length is swapped after its body.
    Swap32(s + 1);
  }
  Swap32(p + hdr::kFrameSeq);
  Swap32(p + hdr::kPresentTime);
  if (v.key_frame) {
    Swap16(p + hdr::kVersion);
    Swap32(p + hdr::kAppShare);
    Swap16(p + hdr::kScreenWidth);
    Swap16(p + hdr::kScreenHeight);
  }
  // Clearing the host-order flag marks the packet as foreign-order for the decoder.
  p[hdr::kFlags] &= uint8_t(~kFlagHostOrder);
}

}  // namespace panecast_test
