#include "attendee/desktop_decoder.h"

#include <algorithm>

#include "attendee/attendee.h"
#include "packet/packet_layout.h"

namespace panecast {

namespace {

constexpr int kCursorBoxSide = 64;
constexpr COLORREF kUnsharedColour = 0xA56E3A;
constexpr COLORREF kHiddenHatchColour = 0x00FF00;
constexpr uint32_t kSharingSelectedProcesses = 0xFFFFFFFFu;

void Empty(HRGN r) { SetRectRgn(r, 0, 0, 0, 0); }

void AddRect(HRGN to, HRGN scratch, int left, int top, int right, int bottom) {
  SetRectRgn(scratch, left, top, right, bottom);
  CombineRgn(to, to, scratch, RGN_OR);
}

}  // namespace

DesktopDecoder::DesktopDecoder(WindowTracker::TickSource ticks) : tracker_(ticks) {
  for (OwnedRegion* r : {&packet_tiles_, &frame_tiles_, &update_, &frame_update_, &work_,
                         &shared_, &hidden_, &outside_})
    r->reset(CreateRectRgn(0, 0, 0, 0));
  unshared_brush_.reset(CreateSolidBrush(kUnsharedColour));
  hidden_brush_.reset(CreateHatchBrush(HS_DIAGCROSS, kHiddenHatchColour));
}

bool DesktopDecoder::Apply(Attendee& a, uint8_t* packet, uint32_t length) {
  if (!ConvertToHostOrder(packet, length)) return false;
  PacketView v;
  if (!ParsePacket(packet, length, &v)) return false;
  if (!v.key_frame && !have_frame_) return false;  // nothing to apply it to yet

  // Frames are drawn compatible with the display window (or the screen without one).
  HWND window = a.display_window();
  WindowDc dc(window);
  previous_completed_ = packet_completes_;
  packet_completes_ = !(v.flags & kFlagMorePieces);
  if (v.key_frame) {
    previous_completed_ = true;
    StartKeyFrame(a, dc.get(), v);
  }
  if (!have_frame_ || version_ >= 2) return have_frame_;

  const int w = a.frame_width(), h = a.frame_height();
  if (const SectionSpan& s = v.section(kSectionRemoteControl)) {
    RemoteControlFields rc;
    if (ReadRemoteControl(s, &rc)) a.SetRemoteControl(rc.state, rc.id, rc.id_length);
  }
  if (const SectionSpan& s = v.section(kSectionWindowList)) tracker_.RebuildCurrent(s);
  if (!v.key_frame && previous_completed_) tracker_.PredictMoves(a.composition_dc(), w, h);
  if (previous_completed_) {
    Empty(frame_tiles_.get());
    Empty(frame_update_.get());
  }
  Empty(packet_tiles_.get());
  packet_band_ = last_band_;
  if (const SectionSpan& s = v.section(kSectionTiles)) ApplyTiles(a, s);
  if (const SectionSpan& s = v.section(kSectionCursor)) ApplyCursor(a, dc.get(), s);

  // This packet's update: what prediction painted and its tiles, within its bands.
  const int band_height = std::max(1, h >> 4);
  HRGN update = update_.get(), work = work_.get();
  tracker_.PredictedRegion(update);
  CombineRgn(update, update, packet_tiles_.get(), RGN_OR);
  const int y1 = previous_completed_ ? 0 : (last_band_ + 1) * band_height;
  // A piece without tiles keeps the band of the piece before it.
  const int y2 = packet_completes_ ? h : (packet_band_ + 1) * band_height;
  if (!(previous_completed_ && packet_completes_)) last_band_ = packet_band_;
  SetRectRgn(work, 0, y1, w, y2);
  CombineRgn(update, update, work, RGN_AND);
  RECT box;
  HRGN clip = outside_.get();
  SetRectRgn(clip, 0, 0, w, y2);
  if (cursor_drawn_) {
    SetRectRgn(work, drawn_box_.x, drawn_box_.y, drawn_box_.x + kCursorBoxSide,
               drawn_box_.y + kCursorBoxSide);
    CombineRgn(work, work, clip, RGN_AND);
    CombineRgn(update, update, work, RGN_OR);
  }
  if (CursorBox(&box)) {
    SetRectRgn(work, box.left, box.top, box.right, box.bottom);
    CombineRgn(work, work, clip, RGN_AND);
    CombineRgn(update, update, work, RGN_OR);
  }
  CombineRgn(frame_update_.get(), frame_update_.get(), update, RGN_OR);

  a.CopyCompositionToDisplay(update);
  if (a.remote_cursor() && !a.controls_presenter())
    DrawIconEx(a.display_dc(), cursor_pos_.x - hot_spot_.x, cursor_pos_.y - hot_spot_.y,
               a.remote_cursor(), 0, 0, 0, nullptr, DI_NORMAL | DI_COMPAT);
  if (app_share_) MaskUnshared(a, window ? dc.get() : nullptr);
  if (window) {
    if (!a.draw_all_once())
      a.PresentRegion(dc.get(), update);
    else if (packet_completes_)
      a.PresentRegion(dc.get(), frame_update_.get());
  }
  cursor_drawn_ = CursorBox(&box);
  if (cursor_drawn_) drawn_box_ = POINT{box.left, box.top};

  if (const SectionSpan& s = v.section(kSectionWindowCache)) {
    CacheEntryReader entries(s);
    if (entries.ok() && entries.count() > 0 && tracker_.ApplyCacheSection(s))
      tracker_.UpdateCache(a.composition_dc(), frame_tiles_.get(), w, h, TrackerSide::kAttendee);
  }
  if (packet_completes_) tracker_.KeepAsPrevious();
  return true;
}

void DesktopDecoder::StartKeyFrame(Attendee& a, HDC dc, const PacketView& v) {
  have_frame_ = a.BeginKeyFrame(dc, v.key.screen_width, v.key.screen_height);
  version_ = v.key.version;
  app_share_ = v.key.app_share == kSharingSelectedProcesses;
  remote_cursor_ = nullptr;
  cursor_drawn_ = false;
  drawn_box_ = POINT{-1, -1};
  last_band_ = 0;
  tracker_.Reset();
  if (!have_frame_ || version_ >= 2) return;
  if (const SectionSpan& s = v.section(kSectionPalette)) {
    const uint8_t* bgr;
    uint16_t count;
    if (ReadPalette(s, &bgr, &count)) {
      RGBQUAD* colours = a.bitmap_description()->colors;
      for (uint16_t i = 0; i < count; ++i)
        colours[i] = RGBQUAD{bgr[3 * i], bgr[3 * i + 1], bgr[3 * i + 2], 0};
    }
  }
}

bool DesktopDecoder::DecodeBitmap(Attendee& a, uint8_t format, const uint8_t* data, size_t length,
                                  int width, int height, uint8_t* coding) {
  BITMAPINFOHEADER& h = a.bitmap_description()->header;
  if (int depth = DepthFromCode(FormatDepthCode(format))) h.biBitCount = WORD(depth);
  *coding = FormatCoding(format);
  const size_t size = DecodedTileSize(width, height, h.biBitCount);
  if (size == 0) return false;
  decoded_.Clear();
  if (!decoded_.Extend(size)) return false;
  if (tile_decoder_.Decode(*coding, data, length, width, height, h.biBitCount, decoded_.data(),
                           size) != TileDecodeResult::kOk)
    return false;
  h.biWidth = width;
  h.biHeight = height;
  h.biSizeImage = DWORD(size);
  return true;
}

void DesktopDecoder::ApplyTiles(Attendee& a, const SectionSpan& tiles) {
  TileReader reader(tiles);
  TileHeader t;
  const uint8_t* data;
  HDC composition = a.composition_dc();
  while (reader.Next(&t, &data)) {
    packet_band_ = t.band;
    uint8_t coding;
    // A tile that does not decode is left out; the picture keeps what it had there.
    if (!DecodeBitmap(a, t.format, data, t.data_length, t.width, t.height, &coding)) continue;
    const int x = int16_t(t.x), y = int16_t(t.y);
    const int depth = a.bitmap_description()->header.biBitCount;
    const DWORD rop = TileAppliesByXor(coding, depth) ? SRCINVERT : SRCCOPY;
    StretchDIBits(composition, x, y, t.width, t.height, 0, 0, t.width, t.height, decoded_.data(),
                  a.bitmap_description()->info(), DIB_RGB_COLORS, rop);
    AddRect(packet_tiles_.get(), work_.get(), x, y, x + t.width, y + t.height);
    AddRect(frame_tiles_.get(), work_.get(), x, y, x + t.width, y + t.height);
  }
}

HCURSOR DesktopDecoder::BuildCursor(Attendee& a, HDC dc, const CursorHead& c, const uint8_t* mask,
                                    const uint8_t* colour) {
  if (!(c.flags & kCursorHasMask)) return nullptr;  // no cursor can be made without a mask
  OwnedMemoryDc memory(CreateCompatibleDC(dc));
  OwnedBitmap bitmaps[2];
  const struct {
    bool present;
    const uint8_t* data;
    uint16_t length;
    uint8_t width, height;
  } parts[2] = {{true, mask, c.mask_length, c.mask_width, c.mask_height},
                {(c.flags & kCursorHasColour) != 0, colour, c.colour_length, c.colour_width,
                 c.colour_height}};
  for (int i = 0; i < 2; ++i) {
    if (!parts[i].present) continue;
    uint8_t coding;
    if (!DecodeBitmap(a, c.format, parts[i].data, parts[i].length, parts[i].width,
                      parts[i].height, &coding) ||
        (coding != kCodingJpeg && coding != kCodingZlib))
      return nullptr;
    bitmaps[i].reset(CreateCompatibleBitmap(dc, parts[i].width, parts[i].height));
    if (!bitmaps[i]) return nullptr;
    SelectedObject selected(memory.get(), bitmaps[i].get());
    SetDIBitsToDevice(memory.get(), 0, 0, parts[i].width, parts[i].height, 0, 0, 0,
                      parts[i].height, decoded_.data(), a.bitmap_description()->info(),
                      DIB_RGB_COLORS);
  }
  ICONINFO info = {};
  info.fIcon = FALSE;
  info.xHotspot = c.hot_x;
  info.yHotspot = c.hot_y;
  info.hbmMask = bitmaps[0].get();
  info.hbmColor = bitmaps[1].get();
  return CreateIconIndirect(&info);
}

void DesktopDecoder::ApplyCursor(Attendee& a, HDC dc, const SectionSpan& section) {
  CursorHead head;
  const uint8_t *mask, *colour;
  if (!ReadCursor(section, &head, &mask, &colour)) return;
  if (HCURSOR cached = a.cursor_cache().Find(head.cursor_id)) {
    a.set_remote_cursor(cached);
  } else if (head.flags & (kCursorHasMask | kCursorHasColour)) {
    if (HCURSOR built = BuildCursor(a, dc, head, mask, colour))
      a.set_remote_cursor(a.cursor_cache().Add(head.cursor_id, OwnedIcon(built)));
  }
  remote_cursor_ = a.remote_cursor();
  cursor_pos_ = POINT{int16_t(head.x), int16_t(head.y)};
  hot_spot_ = POINT{0, 0};
  ICONINFO info;
  if (a.remote_cursor() && GetIconInfo(a.remote_cursor(), &info)) {
    hot_spot_ = POINT{LONG(info.xHotspot), LONG(info.yHotspot)};
    // GetIconInfo hands out copies of the bitmaps.
    if (info.hbmMask) DeleteObject(info.hbmMask);
    if (info.hbmColor) DeleteObject(info.hbmColor);
  }
}

bool DesktopDecoder::CursorBox(RECT* box) const {
  if (!remote_cursor_) return false;
  box->left = cursor_pos_.x - hot_spot_.x;
  box->top = cursor_pos_.y - hot_spot_.y;
  box->right = box->left + kCursorBoxSide;
  box->bottom = box->top + kCursorBoxSide;
  return true;
}

void DesktopDecoder::MaskUnshared(Attendee& a, HDC window_dc) {
  const int w = a.frame_width(), h = a.frame_height();
  HRGN shared = shared_.get(), hidden = hidden_.get(), outside = outside_.get(), work = work_.get();
  Empty(shared);
  Empty(hidden);
  const WindowList& list = tracker_.current();
  for (const WindowRecord& r : list) {
    if (r.process_match != kProcessMatch) continue;
    if (tracker_.VisibleRegion(r.window_id, list, w, h, work))
      CombineRgn(shared, shared, work, RGN_OR);
    if (tracker_.ClippedShape(r.window_id, list, w, h, work))
      CombineRgn(hidden, hidden, work, RGN_OR);
  }
  SetRectRgn(outside, 0, 0, w, h);
  CombineRgn(outside, outside, shared, RGN_DIFF);
  CombineRgn(hidden, hidden, outside, RGN_AND);
  CombineRgn(hidden, hidden, shared, RGN_DIFF);
  CombineRgn(outside, outside, hidden, RGN_DIFF);
  FillRgn(a.display_dc(), outside, unshared_brush_.get());
  FillRgn(a.display_dc(), hidden, hidden_brush_.get());
  if (!window_dc) return;
  const POINT offset = a.ScreenOffset();
  OffsetRgn(outside, -offset.x, -offset.y);
  OffsetRgn(hidden, -offset.x, -offset.y);
  FillRgn(window_dc, outside, unshared_brush_.get());
  FillRgn(window_dc, hidden, hidden_brush_.get());
}

}  // namespace panecast
