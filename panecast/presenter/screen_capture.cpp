#include "presenter/screen_capture.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "presenter/presenter.h"
#include "presenter/screen_bands.h"
#include "windows/gdi_picture.h"

namespace panecast {

namespace {

constexpr int kCursorBoxHalfWidth = 50;
constexpr int kCursorBoxHalfHeight = 40;

// The cursor the system shows, read without joining another thread's input. Resolved at
// run time: systems of the 95 family have no GetCursorInfo.
bool ReadShownCursor(HCURSOR* cursor) {
  using GetCursorInfoFunction = BOOL(WINAPI*)(PCURSORINFO);
  static const auto get_cursor_info = reinterpret_cast<GetCursorInfoFunction>(
      reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"user32.dll"), "GetCursorInfo")));
  CURSORINFO info = {};
  info.cbSize = sizeof(info);
  if (!get_cursor_info || !get_cursor_info(&info)) return false;
  *cursor = info.hCursor;
  return true;
}

// The cursor of the thread that owns the window under `pos`, through that thread's input.
// Attaching to it can leave the calling thread without the foreground when it detaches,
// so this is only the way for systems without ReadShownCursor.
void ReadCursorThroughInput(POINT pos, HCURSOR* cursor) {
  HWND under = WindowFromPoint(pos);
  DWORD thread = under ? GetWindowThreadProcessId(under, nullptr) : 0;
  DWORD self = GetCurrentThreadId();
  if (!thread || thread == self) {
    *cursor = GetCursor();
  } else if (AttachThreadInput(self, thread, TRUE)) {
    *cursor = GetCursor();
    AttachThreadInput(self, thread, FALSE);
  }
}

}  // namespace

ScreenCapture::ScreenCapture(WindowTracker::TickSource ticks, int coding_workers)
    : ticks_(std::move(ticks)), tile_coder_(coding_workers), tracker_([this] { return Now(); }) {}

uint32_t ScreenCapture::Now() const { return ticks_ ? ticks_() : GetTickCount(); }

bool ScreenCapture::DecideKeyFrame(Presenter& settings) {
  if (settings.TakeRestart()) return true;
  if (frame_seq_ == 0) return true;
  if (frame_seq_ - last_key_seq_ >= settings.key_interval()) return true;
  if (!screen_.screen()) return true;
  return GetSystemMetrics(SM_CXSCREEN) != screen_.width() ||
         GetSystemMetrics(SM_CYSCREEN) != screen_.height() ||
         GetDeviceCaps(screen_.screen(), BITSPIXEL) != screen_.bits_per_pixel();
}

bool ScreenCapture::SetUpKeyFrame(Presenter& settings) {
  if (!screen_.SetUp()) return false;
  const int w = screen_.width(), h = screen_.height();
  settings.set_mouse_scale(w > 1 ? 65535.0 / (w - 1) : 0, h > 1 ? 65535.0 / (h - 1) : 0);
  rows_.Build(h);
  if (!tile_context_.SetUp(screen_.screen(), settings.depth())) return false;
  last_key_seq_ = frame_seq_;
  last_cursor_ = nullptr;
  last_cursor_pos_ = POINT{0, 0};
  sent_cursors_.clear();
  tracker_.Reset();
  tracker_.SetSharedProcesses(settings.shared_processes().data(),
                              settings.shared_processes().size());
  changed_.SetRect({0, 0, w, h});
  return tracker_.Enumerate();
}

void ScreenCapture::UpdateCaret() {
  // Thread 0 names the foreground thread, whose input queue holds the caret: one question
  // instead of asking for the foreground window and its thread first.
  GUITHREADINFO gui = {};
  gui.cbSize = sizeof(gui);
  if (GetGUIThreadInfo(0, &gui) && (gui.flags & GUI_CARETBLINKING) && gui.hwndCaret) {
    RECT caret = gui.rcCaret;
    MapWindowPoints(gui.hwndCaret, nullptr, reinterpret_cast<POINT*>(&caret), 2);
    caret_.SetRect({caret.left, caret.top, caret.right, caret.bottom});
  }
  focus_taken_ = false;
}

const ScreenRegion& ScreenCapture::FocusRegion() {
  // Only a difference on a sampled row asks for the focus, so a capture that finds none
  // never reads the pointer here: reading it is a round trip to the display server on
  // some systems, and the cursor step reads it anyway.
  if (focus_taken_) return focus_;
  focus_taken_ = true;
  POINT p;
  if (GetCursorPos(&p))
    cursor_box_.SetRect({p.x - kCursorBoxHalfWidth, p.y - kCursorBoxHalfHeight,
                         p.x + kCursorBoxHalfWidth, p.y + kCursorBoxHalfHeight});
  focus_.CopyFrom(caret_);
  focus_.Unite(cursor_box_);
  return focus_;
}

void ScreenCapture::DetectChanges(const int* rows) {
  const int w = screen_.width(), h = screen_.height();
  changed_.Clear();
  ScreenRect sampled[RowTable::kRowsPerCapture];
  size_t sampled_count = 0;
  for (size_t i = 0; i < RowTable::kRowsPerCapture; ++i)
    if (rows[i] >= 0 && rows[i] < h) sampled[sampled_count++] = {0, rows[i], w, rows[i] + 1};
  scan_.SetRects(sampled, sampled_count);
  const WindowList& list = tracker_.current();
  while (!scan_.empty()) {
    // One row segment: the first rectangle's top row.
    const ScreenRect seg = {scan_[0].left, scan_[0].top, scan_[0].right, scan_[0].top + 1};
    work_.SetRect(seg);
    scan_.Subtract(work_);
    const int y = seg.top;
    if (!screen_.LoadSegment(y, seg.left, seg.right)) continue;
    for (int x = screen_.NextDifference(y, seg.left, seg.right); x >= 0;
         x = screen_.NextDifference(y, x + 1, seg.right)) {
      uint32_t id = tracker_.WindowAt(x, y, list);
      if (!id) continue;
      HWND window = reinterpret_cast<HWND>(uintptr_t(id));
      if (IsWindowVisible(window)) {
        // Descend to the deepest child under the point.
        for (int depth = 0; depth < 64; ++depth) {
          POINT client = {x, y};
          ScreenToClient(window, &client);
          HWND child = RealChildWindowFromPoint(window, client);
          if (!child || child == window) break;
          window = child;
        }
      }
      RECT wr;
      if (!GetWindowRect(window, &wr) || wr.right <= 0 || wr.bottom <= 0 || wr.left >= w ||
          wr.top >= h)
        continue;
      HWND top = GetAncestor(window, GA_ROOT);
      if (!top) top = window;
      if (!tracker_.LiveVisibleRegion(uint32_t(uintptr_t(top)), uint32_t(uintptr_t(window)), list,
                                      w, h, &found_) ||
          !found_.Contains(x, y))
        return;  // the point is covered by something the list does not know: stop here
      if (window == top) {
        RECT client;
        GetClientRect(window, &client);
        MapWindowPoints(window, nullptr, reinterpret_cast<POINT*>(&client), 2);
        work_.SetRect({client.left, client.top, client.right, client.bottom});
        const POINT pt = {x, y};
        if (PtInRect(&client, pt))
          found_.Intersect(work_);
        else
          found_.Subtract(work_);
      }
      if (FocusRegion().Contains(x, y)) found_.Intersect(focus_);
      changed_.Unite(found_);
      if (x + 1 < seg.right) {
        work_.SetRect({x + 1, y, seg.right, y + 1});
        scan_.Unite(work_);
      }
      scan_.Subtract(found_);
      break;
    }
  }
}

bool ScreenCapture::ForegroundUnchanged() {
  HWND foreground = GetForegroundWindow();
  const WindowList& list = tracker_.current();
  if (uint32_t(uintptr_t(foreground)) != list.foreground()) return false;
  if (!foreground || (GetWindowLongA(foreground, GWL_EXSTYLE) & WS_EX_TRANSPARENT)) return true;
  // A foreground window the list does not hold shows nothing on the screen (no foreground
  // at all, or a hidden one): it cannot be dragged in view, so it does not stop the frame.
  WindowRecord r;
  if (!list.Find(list.foreground(), &r)) return true;
  RECT now;
  if (!GetWindowRect(foreground, &now)) return false;
  return now.left == r.left && now.top == r.top && now.right - now.left == r.width &&
         now.bottom - now.top == r.height;
}

void ScreenCapture::WriteRemoteControl(Presenter& p, bool key) {
  std::memset(rc_id_area_, 0, sizeof(rc_id_area_));
  std::memcpy(rc_id_area_, p.controller_id(), p.controller_id_length());
  const bool held = p.remote_state() == sent_rc_state_ &&
                    std::memcmp(rc_id_area_, sent_rc_id_, sizeof(rc_id_area_)) == 0;
  // A key frame repeats every state but idle, for attendees that join late.
  if (held && !(key && p.remote_state() != RC_IDLE)) return;
  writer_.AddRemoteControl(p.remote_state(), p.controller_id(), p.controller_id_length());
}

bool ScreenCapture::WriteTiles(Presenter& p, uint32_t* band_count) {
  if (ReadTiles(p, band_count)) return tile_coder_.Finish(writer_);
  tile_coder_.Drop();
  return false;
}

bool ScreenCapture::ReadTiles(Presenter& p, uint32_t* band_count) {
  const int w = screen_.width(), h = screen_.height();
  const ScreenBands bands(h);
  const int depth = p.depth();
  const uint32_t mode = p.compression_mode();
  const bool by_xor = depth >= 16 && mode == kModeXorZlib;
  const uint8_t format = TileFormatFor(depth, mode);
  HDC screen = screen_.screen(), reference = screen_.reference_dc(), tile_dc = tile_context_.dc();
  *band_count = 0;
  bool section_open = false;
  for (int b = 0; b < bands.count(); ++b) {
    band_.CopyFrom(changed_);
    if (!band_.IntersectRect({0, bands[b].top, w, bands[b].bottom})) continue;
    ++*band_count;
    if (!section_open) {
      writer_.BeginTiles();
      section_open = true;
    }
    for (const ScreenRect& r : band_) {
      const int x = r.left, y = r.top, tw = r.right - r.left, th = r.bottom - r.top;
      OwnedBitmap bitmap(CreateCompatibleBitmap(screen, tw, th));
      if (!bitmap) return false;
      {
        SelectedObject selected(tile_dc, bitmap.get());
        BitBlt(tile_dc, 0, 0, tw, th, screen, x, y, SRCCOPY);
        if (by_xor) {
          BitBlt(tile_dc, 0, 0, tw, th, reference, x, y, SRCINVERT);
          BitBlt(reference, x, y, tw, th, tile_dc, 0, 0, SRCINVERT);
        } else {
          BitBlt(reference, x, y, tw, th, tile_dc, 0, 0, SRCCOPY);
        }
      }
      // The reference image holds the tile already: a tile that cannot follow it into
      // the packet fails the frame. GDI stays on this thread; the coder's workers
      // compress the pixels read while this thread reads the next tile.
      TileHeader header{uint8_t(b), format, uint16_t(x), uint16_t(y), uint16_t(tw), uint16_t(th), 0};
      uint8_t* pixels = tile_coder_.BeginTile(writer_, header);
      if (!pixels || !tile_context_.ReadPixelsInto(bitmap.get(), tw, th, depth, pixels) ||
          !tile_coder_.EndTile(writer_))
        return false;
    }
  }
  return true;
}

bool ScreenCapture::WriteCursor(Presenter& p) {
  POINT pos;
  if (!GetCursorPos(&pos)) return true;
  HCURSOR cursor = last_cursor_;
  if ((pos.x != last_cursor_pos_.x || pos.y != last_cursor_pos_.y) && !ReadShownCursor(&cursor))
    ReadCursorThroughInput(pos, &cursor);
  if (cursor == last_cursor_ && pos.x == last_cursor_pos_.x && pos.y == last_cursor_pos_.y)
    return true;
  last_cursor_ = cursor;
  last_cursor_pos_ = pos;

  CursorHead head;
  head.flags = kCursorAlwaysSet;
  head.cursor_id = uint32_t(uintptr_t(cursor));
  head.x = uint16_t(pos.x);
  head.y = uint16_t(pos.y);
  head.format = CursorFormatFor(p.depth(), p.compression_mode());
  if (std::find(sent_cursors_.begin(), sent_cursors_.end(), cursor) != sent_cursors_.end()) {
    writer_.AddCursor(head, nullptr, nullptr);
    return true;
  }
  switch (cursor_coder_.Code(cursor, p.depth(), p.compression_mode(), tile_context_, encoder_,
                             &head)) {
    case CursorShapeCoder::Result::kCoded:
      writer_.AddCursor(head, cursor_coder_.mask(), cursor_coder_.colour());
      sent_cursors_.push_back(cursor);
      return true;
    case CursorShapeCoder::Result::kNotSendable:
      return true;  // nothing is written for this cursor
    case CursorShapeCoder::Result::kFailed:
      break;
  }
  // The cursor is taken as the attendees' now, yet they keep the one before: the frame
  // fails.
  return false;
}

bool ScreenCapture::Fail(Presenter& p) {
  p.RequestKeyFrame();
  return false;
}

bool ScreenCapture::Capture(Presenter& p, bool force_key, CaptureResult* result) {
  if (frame_seq_ == 0) start_tick_ = Now();
  UpdateCaret();
  const bool key = force_key || DecideKeyFrame(p);
  if (key && !SetUpKeyFrame(p)) return Fail(p);
  GdiPicture reference(screen_.reference_dc());
  if (!key) {
    // Nothing the attendees hold has been touched yet: without a whole list the frame is
    // simply given up.
    if (!tracker_.Enumerate()) return false;
    tracker_.PredictMoves(reference, screen_.width(), screen_.height(), TrackerSide::kPresenter);
    DetectChanges(rows_.Next());
  }
  const int w = screen_.width(), h = screen_.height();
  if (!p.shared_processes().empty()) {
    tracker_.SharedArea(w, h, &work_);
    changed_.Intersect(work_);
  }
  if (!key && !ForegroundUnchanged()) {
    if (!tracker_.UndoPrediction(reference)) return Fail(p);
    return false;
  }

  // From here on the reference image, the tracker and the cursor memory move on to what
  // this packet gives the attendees: whatever keeps it from going out whole fails the
  // frame, and the next capture starts the attendees afresh with a key frame.
  KeyFrameFields fields;
  fields.app_share = p.shared_processes().empty() ? 0 : kAppShareOn;
  fields.screen_width = uint16_t(w);
  fields.screen_height = uint16_t(h);
  writer_.Begin(frame_seq_, Now() - start_tick_, key ? &fields : nullptr);
  WriteRemoteControl(p, key);
  if (key && p.depth() == 8) writer_.AddPalette(tile_context_.palette_bgr());
  if (key || !tracker_.ListsEqual()) tracker_.WriteWindowListSection(writer_);
  uint32_t bands = 0;
  if (!WriteTiles(p, &bands)) return Fail(p);
  if (!changed_.empty()) {
    if (!tracker_.UpdateCache(reference, changed_, w, h, TrackerSide::kPresenter))
      return Fail(p);
    tracker_.WriteWindowCacheSection(writer_);
  }
  if (!tracker_.KeepAsPrevious() || !WriteCursor(p)) return Fail(p);
  const bool any = writer_.Finish();
  if (!writer_.ok()) return Fail(p);

  sent_rc_state_ = p.remote_state();
  std::memcpy(sent_rc_id_, rc_id_area_, sizeof(sent_rc_id_));
  *result = CaptureResult();
  if (any) {
    result->packet = writer_.data();
    result->length = uint32_t(writer_.size());
    result->key_frame = key;
    result->band_count = bands;
    ++frame_seq_;
  }
  return true;
}

}  // namespace panecast
