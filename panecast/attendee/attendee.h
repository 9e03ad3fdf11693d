// The attendee: the viewing side of a share session, one per process.
//
// It owns no window. The client hands it one of its own windows (AttachWindow), which the
// attendee subclasses through the window property "AttendeeObj": it paints the presenter's
// screen into it (centred with black margins when the window is larger, scrollable when
// it is smaller, a plain 0xA56E3A fill before any key frame), shows the remote or pointer
// cursor over it, and, while this attendee controls the presenter, turns the window's mouse
// and keyboard messages into remote-control commands for the client's callback. Every
// message is passed on to the window's own procedure afterwards.
//
// It is the display of its packet decoder (frame_display.h), over GDI, on the display
// window's thread:
//   BeginKeyFrame(w, h)       at every key frame: both surfaces re-created all black at
//                             w x h (32-bit DIB sections; the decoder writes the
//                             composition's pixels), the bitmap description reset
//                             (40-byte header, planes 1, 16 bits, no compression, 256 zero
//                             colours), the cursor cache emptied, no remote cursor, scroll
//                             bars fitted to the new size. Null when the size is out of
//                             range or the system cannot provide the surfaces: then there
//                             is no frame and the window shows the fill until the next
//                             key frame.
//   DisplayPixels()           the display surface's bits, for the decoder to paint a whole
//                             packet's tiles on directly; GDI's pending drawing is flushed
//                             first.
//   UseCursor, AddCursor      the presenter's cursor shapes, made once per identifier.
//   Show(update)              copies the update from the composition to the display
//                             surface (less what the decoder painted there), draws the
//                             remote cursor and the masks there, and puts the update on
//                             the window, shifted by ScreenOffset().
//   composition_dc()          the decoded screen; null before a frame.
//   display_dc()              composition + cursor + masks; WM_PAINT copies from here.
//   ScreenOffset()            scroll position minus centring offset: frame point (fx, fy)
//                             shows at window point (fx - x, fy - y). Painting, the decoder
//                             and the commands all use this one computation.
//   FitScrollBars()           the bars for the current frame size and window.
#pragma once

#include <windows.h>

#include <cstdint>
#include <memory>

#include "attendee/control_grant.h"
#include "attendee/cursor_cache.h"
#include "attendee/desktop_decoder.h"
#include "attendee/frame_display.h"
#include "attendee/frame_surface.h"
#include "packet/packet_layout.h"
#include "gdi_handles.h"
#include "panecast_api.h"
#include "remote/rc_command.h"

namespace panecast {

// A bitmap-info header followed by 256 colour entries (1064 bytes), as GDI takes it.
struct BitmapDescription {
  BITMAPINFOHEADER header;
  RGBQUAD colors[256];
  BITMAPINFO* info() { return reinterpret_cast<BITMAPINFO*>(this); }
};

class Attendee : public FrameDisplay {
 public:
  // Largest frame side accepted from a key frame; far above any presenter's screen.
  static constexpr int kMaxFrameSide = 16384;
  // The display window's property that leads its procedure to the attendee.
  static constexpr wchar_t kWindowProperty[] = L"AttendeeObj";
  // The fill of a window that has not received a key frame yet, and of the parts of the
  // frame outside every shared window (COLORREFs); shared windows hidden by others are
  // cross-hatched.
  static constexpr COLORREF kNoFrameColour = 0xA56E3A;
  static constexpr COLORREF kUnsharedColour = 0xA56E3A;
  static constexpr COLORREF kHiddenHatchColour = 0x00FF00;

  // Loads the pointer cursors from "annotate\int.cur" and "annotate\intf.cur" under the
  // current directory; a file that cannot be loaded leaves that cursor empty.
  Attendee();
  // Releases the surfaces and cursors, gives the display window its procedure back and
  // clears its scroll bars.
  virtual ~Attendee();
  Attendee(const Attendee&) = delete;
  Attendee& operator=(const Attendee&) = delete;

  // Moves the attendee to `window` (null detaches): the old window gets its procedure back,
  // loses the property, its scroll bars and the picture; the new one is subclassed.
  void AttachWindow(HWND window);
  HWND display_window() const { return display_window_; }

  // False for a null, empty or over-long id; otherwise the own-id buffer is cleared and refilled.
  bool SetOwnId(const uint8_t* id, uint32_t length) { return grant_.SetOwnId(id, length); }
  void SetCommandProc(PanecastCommandProc proc, uint32_t value) {
    command_proc_ = proc;
    command_value_ = value;
  }
  void set_draw_all_once(bool on) { draw_all_once_ = on; }
  bool DrawAllOnce() const override { return draw_all_once_; }

  // Remote-control state and controller id as the packets told them, with the export's
  // rules for a missing or short buffer.
  bool GetRemoteControlStatus(uint8_t* state, uint8_t* buffer, uint32_t* size) const;
  // A packet's remote-control record (ControlGrant::Set).
  bool SetRemoteControl(uint8_t state, const uint8_t* id, uint32_t length) override {
    return grant_.Set(state, id, length);
  }
  uint8_t remote_state() const { return grant_.state(); }
  // This attendee drives the presenter: state RC_CONTROL and the ids match.
  bool ControlsPresenter() const override { return grant_.Controls(); }

  PixelPicture* BeginKeyFrame(int width, int height) override;
  PixelPicture* DisplayPixels() override;
  bool UseCursor(uint32_t id, FramePoint* hot_spot) override;
  bool AddCursor(uint32_t id, FramePoint hot_spot, const DibImage& mask, const DibImage* colour,
                 FramePoint* made_hot_spot) override;
  void Show(const FrameUpdate& update) override;

  int frame_width() const { return frame_width_; }
  int frame_height() const { return frame_height_; }
  HDC composition_dc() const { return composition_.dc(); }
  HDC display_dc() const { return display_.dc(); }
  BitmapDescription* bitmap_description() { return bitmap_description_.get(); }
  POINT ScreenOffset() const;
  void FitScrollBars();

  CursorCache& cursor_cache() { return cursor_cache_; }
  // Applies the packets ShowDesktop hands over.
  DesktopDecoder& decoder() { return decoder_; }
  // The presenter's current cursor shape (owned by the cursor cache), or null.
  HCURSOR remote_cursor() const { return remote_cursor_; }

 private:
  static LRESULT CALLBACK DisplayWindowProc(HWND window, UINT message, WPARAM wparam,
                                            LPARAM lparam);
  // Its own handling of a message; true when the message must not be passed on.
  bool Handle(HWND window, UINT message, WPARAM wparam, LPARAM lparam);
  void RestoreWindowProc();
  static void ClearWindow(HWND window);

  // The hot spot as the cursor itself tells it.
  static FramePoint HotSpotOf(HCURSOR cursor);
  void FitScrollBars(int vertical_page);
  void Paint(HWND window);
  void Scroll(HWND window, int bar, int request);
  // The wheel unit and accumulator are process-wide, like the window procedure.
  static void ReadWheelUnit();
  // True when the wheel message is done with: it only set the wheel unit, or the view can
  // scroll. False when it is to become a command.
  bool WheelScrolls(HWND window, int16_t delta);
  bool SetCursorOverWindow(LPARAM lparam);
  void SendMouseCommand(UINT message, POINT client, int16_t wheel_delta);
  void SendKeyCommand(UINT message, WPARAM wparam);
  // Builds `command` with the own id in the command buffer and hands it over, when the
  // grant lets this attendee send it.
  void SendCommand(const RcCommand& command);

  HWND display_window_ = nullptr;
  WNDPROC previous_proc_ = nullptr;  // null while not subclassed
  PanecastCommandProc command_proc_ = nullptr;
  uint32_t command_value_ = 0;
  uint8_t outgoing_command_[kRcMaxCommandSize] = {};

  int frame_width_ = 0;
  int frame_height_ = 0;
  FrameSurface composition_;
  FrameSurface display_;
  std::unique_ptr<BitmapDescription> bitmap_description_;
  OwnedBrush unshared_brush_, hidden_brush_;

  bool draw_all_once_ = false;
  ControlGrant grant_;

  HCURSOR remote_cursor_ = nullptr;
  CursorCache cursor_cache_;
  DesktopDecoder decoder_;
  OwnedIcon pointer_cursor_;
  OwnedIcon pressed_pointer_cursor_;
};

}  // namespace panecast
