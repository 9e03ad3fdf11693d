#include "attendee/desktop_decoder.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "attendee/tile_painter.h"
#include "packet/packet_layout.h"

namespace panecast {

namespace {

constexpr int kCursorBoxSide = 64;

ScreenRect Intersection(const ScreenRect& a, const ScreenRect& b) {
  return {std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
          std::min(a.bottom, b.bottom)};
}

}  // namespace

DesktopDecoder::DesktopDecoder(WindowTracker::TickSource ticks) : tracker_(std::move(ticks)) {}

bool DesktopDecoder::Apply(FrameDisplay& display, uint8_t* packet, uint32_t length) {
  PacketHeader header;
  if (!ReadPacketHeader(packet, length, &header)) return false;
  // A later version may frame the rest of its packets as it pleases (a longer header,
  // other sections, the other byte order), so they are not converted or parsed: its key
  // frame starts a frame, which stays black, and its difference frames are passed over
  // until a key frame of this version comes.
  if (header.key_frame && header.key.version >= 2) {
    StartKeyFrame(display, header);
    if (composition_) ClearUnset(unset_, display.DisplayPixels());
    return composition_ != nullptr;
  }
  if (!header.key_frame && version_ >= 2) return composition_ != nullptr;

  if (!ConvertToHostOrder(packet, length)) return false;
  PacketView v;
  if (!ParsePacket(packet, length, &v)) return false;
  if (!v.key_frame && !composition_) return false;  // nothing to apply it to yet

  previous_completed_ = packet_completes_;
  packet_completes_ = !(v.flags & kFlagMorePieces);
  if (v.key_frame) {
    previous_completed_ = true;
    StartKeyFrame(display, v);
    if (composition_) TakePalette(v.section(kSectionPalette));
  }
  if (!composition_) return false;

  if (const SectionSpan& s = v.section(kSectionRemoteControl)) {
    RemoteControlFields rc;
    if (ReadRemoteControl(s, &rc)) display.SetRemoteControl(rc.state, rc.id, rc.id_length);
  }
  if (const SectionSpan& s = v.section(kSectionWindowList)) tracker_.RebuildCurrent(s);
  if (!v.key_frame && previous_completed_)
    tracker_.PredictMoves(*composition_, width_, height_, TrackerSide::kAttendee);
  if (previous_completed_) {
    frame_tiles_.Clear();
    frame_update_.Clear();
  }
  packet_tiles_.Clear();
  packet_band_ = last_band_;
  // A packet that is a whole frame shows every tile it paints: the tiles go onto the
  // display surface as they are painted, and are not copied there again. Pieces of a
  // split frame show only their bands, so theirs are copied.
  PixelPicture* mirror = nullptr;
  if (previous_completed_ && packet_completes_) {
    mirror = display.DisplayPixels();
    if (mirror && (mirror->width() != width_ || mirror->height() != height_)) mirror = nullptr;
  }
  // The display surface shows only what the update copies there, so a key frame's
  // pieces need it black now.
  if (v.key_frame && !mirror)
    if (PixelPicture* shown = display.DisplayPixels()) shown->Fill({0, 0, width_, height_}, 0);
  if (const SectionSpan& s = v.section(kSectionTiles)) ApplyTiles(s, mirror);
  if (!unset_.empty()) ClearUnset(unset_, mirror);
  if (const SectionSpan& s = v.section(kSectionCursor)) ApplyCursor(display, s);

  // This packet's update: what prediction painted and its tiles, within its bands.
  const int band_height = std::max(1, height_ >> 4);
  update_.CopyFrom(tracker_.predicted());
  update_.Unite(packet_tiles_);
  const int y1 = previous_completed_ ? 0 : (last_band_ + 1) * band_height;
  // A piece without tiles keeps the band of the piece before it.
  const int y2 = packet_completes_ ? height_ : (packet_band_ + 1) * band_height;
  if (!(previous_completed_ && packet_completes_)) last_band_ = packet_band_;
  update_.IntersectRect({0, y1, width_, y2});
  // The old cursor box is repainted (erasing the cursor drawn there), the new one drawn.
  const ScreenRect clip = {0, 0, width_, y2};
  ScreenRect box;
  if (cursor_drawn_) {
    work_.SetRect(Intersection(
        {drawn_box_.x, drawn_box_.y, drawn_box_.x + kCursorBoxSide, drawn_box_.y + kCursorBoxSide},
        clip));
    update_.Unite(work_);
  }
  const bool cursor = CursorBox(&box);
  if (cursor) {
    work_.SetRect(Intersection(box, clip));
    update_.Unite(work_);
  }
  frame_update_.Unite(update_);

  to_copy_.CopyFrom(update_);
  if (mirror) to_copy_.Subtract(packet_tiles_);

  FrameUpdate shown;
  shown.changed = &to_copy_;
  shown.draw_cursor = cursor && !display.ControlsPresenter();
  shown.cursor_corner = FramePoint{box.left, box.top};
  if (app_share_) {
    ComputeMasks();
    shown.unshared = &unshared_;
    shown.hidden = &hidden_;
  }
  if (!display.DrawAllOnce())
    shown.present = &update_;
  else if (packet_completes_)
    shown.present = &frame_update_;
  display.Show(shown);
  cursor_drawn_ = cursor;
  if (cursor_drawn_) drawn_box_ = FramePoint{box.left, box.top};

  if (const SectionSpan& s = v.section(kSectionWindowCache)) {
    CacheEntryReader entries(s);
    if (entries.ok() && entries.count() > 0 && tracker_.ApplyCacheSection(s))
      tracker_.UpdateCache(*composition_, frame_tiles_, width_, height_, TrackerSide::kAttendee);
  }
  if (packet_completes_) tracker_.KeepAsPrevious();
  return true;
}

void DesktopDecoder::StartKeyFrame(FrameDisplay& display, const PacketHeader& header) {
  composition_ = display.BeginKeyFrame(header.key.screen_width, header.key.screen_height);
  width_ = composition_ ? composition_->width() : 0;
  height_ = composition_ ? composition_->height() : 0;
  bits_per_pixel_ = 16;
  std::memset(palette_, 0, sizeof(palette_));
  version_ = header.key.version;
  app_share_ = header.key.app_share == kAppShareOn;
  has_cursor_ = false;
  cursor_drawn_ = false;
  drawn_box_ = FramePoint{-1, -1};
  last_band_ = 0;
  tracker_.Reset();
  unset_.Clear();
  if (composition_) unset_.SetRect({0, 0, width_, height_});
}

void DesktopDecoder::TakePalette(const SectionSpan& section) {
  const uint8_t* bgr;
  uint16_t count;
  if (!section || !ReadPalette(section, &bgr, &count)) return;
  for (uint16_t i = 0; i < count; ++i)
    palette_[i] =
        uint32_t(bgr[3 * i]) | (uint32_t(bgr[3 * i + 1]) << 8) | (uint32_t(bgr[3 * i + 2]) << 16);
}

void DesktopDecoder::TakeDepth(uint8_t format) {
  if (int depth = DepthFromCode(FormatDepthCode(format))) bits_per_pixel_ = depth;
}

bool DesktopDecoder::DecodeBitmap(uint8_t format, const uint8_t* data, size_t length, int width,
                                  int height, GrowableBuffer& out, DibImage* image,
                                  uint8_t* coding) {
  *coding = FormatCoding(format);
  const size_t size = DecodedTileSize(width, height, bits_per_pixel_);
  if (size == 0) return false;
  out.Clear();
  if (!out.Extend(size)) return false;
  if (tile_decoder_.Decode(*coding, data, length, width, height, bits_per_pixel_, out.data(),
                           size) != TileDecodeResult::kOk)
    return false;
  *image = DibImage{out.data(), width, height, bits_per_pixel_, palette_};
  return true;
}

void DesktopDecoder::ApplyTiles(const SectionSpan& tiles, PixelPicture* mirror) {
  TileReader reader(tiles);
  TileHeader t;
  const uint8_t* data;
  tile_rects_.clear();
  while (reader.Next(&t, &data)) {
    packet_band_ = t.band;
    TakeDepth(t.format);
    const ScreenRect rect = {int16_t(t.x), int16_t(t.y), int16_t(t.x) + t.width,
                             int16_t(t.y) + t.height};
    // Tiles lie within the presenter's screen; one that does not is no part of it, and
    // its size is not to be trusted with memory. A tile that does not decode is left out
    // too: the picture keeps what it had there.
    if (rect.left < 0 || rect.top < 0 || rect.right > width_ || rect.bottom > height_) continue;
    DibImage image;
    uint8_t coding;
    if (!DecodeBitmap(t.format, data, t.data_length, t.width, t.height, decoded_, &image, &coding))
      continue;
    bool by_xor = TileAppliesByXor(coding, image.bits_per_pixel);
    if (!unset_.empty()) {
      work_.SetRect(rect);
      if (!work_.Subtract(unset_)) {
        // Only unset pixels below: a difference from black is the pixel itself.
        by_xor = false;
        work_.SetRect(rect);
        unset_.Subtract(work_);
      } else {
        // It meets pixels another tile of the frame set: the rest is cleared first.
        work_.SetRect(rect);
        ClearUnset(work_, mirror);
      }
    }
    tracker_.TakeCachedPixelsUnder(*composition_, rect);
    PaintTile(*composition_, mirror, rect.left, rect.top, image, by_xor);
    tile_rects_.push_back(rect);
  }
  packet_tiles_.SetRects(tile_rects_.data(), tile_rects_.size());
  frame_tiles_.Unite(packet_tiles_);
}

void DesktopDecoder::ClearUnset(const ScreenRegion& area, PixelPicture* mirror) {
  clearing_.CopyFrom(area);
  if (!clearing_.Intersect(unset_)) return;
  for (const ScreenRect& r : clearing_) {
    composition_->Fill(r, 0);
    if (mirror) mirror->Fill(r, 0);
  }
  unset_.Subtract(clearing_);
}

void DesktopDecoder::ApplyCursor(FrameDisplay& display, const SectionSpan& section) {
  CursorHead c;
  const uint8_t *mask_data, *colour_data;
  if (!ReadCursor(section, &c, &mask_data, &colour_data)) return;
  // The identifier decides the shape: one known already is reused, an unknown one is made
  // from the bitmaps the section carries. Without them there is no cursor to draw; the
  // shape of the identifier before must not stand in for it.
  FramePoint hot_spot;
  has_cursor_ = display.UseCursor(c.cursor_id, &hot_spot);
  if (has_cursor_) {
    hot_spot_ = hot_spot;
  } else if (c.flags & (kCursorHasMask | kCursorHasColour)) {
    TakeDepth(c.format);
    const bool has_colour = (c.flags & kCursorHasColour) != 0;
    DibImage mask, colour;
    uint8_t coding;
    const auto decodes = [&](const uint8_t* data, uint16_t length, int w, int h,
                             GrowableBuffer& out, DibImage* image) {
      return DecodeBitmap(c.format, data, length, w, h, out, image, &coding) &&
             (coding == kCodingJpeg || coding == kCodingZlib);
    };
    // No cursor can be made without a mask.
    if ((c.flags & kCursorHasMask) &&
        decodes(mask_data, c.mask_length, c.mask_width, c.mask_height, decoded_, &mask) &&
        (!has_colour || decodes(colour_data, c.colour_length, c.colour_width, c.colour_height,
                                decoded_colour_, &colour)) &&
        display.AddCursor(c.cursor_id, FramePoint{c.hot_x, c.hot_y}, mask,
                          has_colour ? &colour : nullptr, &hot_spot)) {
      has_cursor_ = true;
      hot_spot_ = hot_spot;
    }
  }
  cursor_pos_ = FramePoint{int16_t(c.x), int16_t(c.y)};
}

bool DesktopDecoder::CursorBox(ScreenRect* box) const {
  if (!has_cursor_) return false;
  box->left = cursor_pos_.x - hot_spot_.x;
  box->top = cursor_pos_.y - hot_spot_.y;
  box->right = box->left + kCursorBoxSide;
  box->bottom = box->top + kCursorBoxSide;
  return true;
}

void DesktopDecoder::ComputeMasks() {
  // S: what shared windows show (one walk of the list); F: their shapes. Hatched: F
  // minus S, shared windows hidden by others; plain: the rest of the frame outside S.
  tracker_.SharedArea(width_, height_, &work_);
  hidden_.Clear();
  const WindowList& list = tracker_.current();
  for (const WindowRecord& r : list)
    if (r.process_match == kProcessMatch &&
        tracker_.ClippedShape(r.window_id, list, width_, height_, &unshared_))
      hidden_.Unite(unshared_);
  hidden_.Subtract(work_);
  unshared_.SetRect({0, 0, width_, height_});
  unshared_.Subtract(work_);
  unshared_.Subtract(hidden_);
}

}  // namespace panecast
