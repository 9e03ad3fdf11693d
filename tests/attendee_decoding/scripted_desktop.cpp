/*
 * Builds a scene of windows for the decoding tests, plus the helpers that compare pictures and
 * read packets. The constructor lays out the windows and parks the mouse. A test then runs each
 * entry of Steps on the scene and follows it with CapturesPerStep captures. AttendeeMismatch and
 * ScreenMismatch bring both sides to the same byte layout before calling FirstMismatch: at depth 8
 * the indices are expanded through the palette into 32-bit colours. ScreenMismatch first blanks
 * the pointer box, the caret and any areas the caller leaves out. ReferenceBytes, PaletteOf and
 * RowsFinishedBy read the presenter's image and single packets for the capture loop.
 */
#include "scripted_desktop.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "gdi_handles.h"
#include "packet/packet_reader.h"
#include "presenter/row_table.h"
#include "screen_probe.h"

namespace decoding_test {

using panecast_test::MoveMouse;
using panecast_test::PumpMessages;
using panecast_test::TestWindow;

namespace {

// Where the pointer rests, clear of the scene's windows; the "mouse away" step returns it here.
constexpr POINT kMouseParked = {1015, 10};
// The box around the pointer, as change detection treats it more finely.
constexpr int kCursorBoxHalfWidth = 50, kCursorBoxHalfHeight = 40;

// Moves without resizing, then pumps messages so the move is drawn before the next capture looks
// at the screen.
void Place(HWND window, HWND after, int x, int y, UINT flags) {
  SetWindowPos(window, after, x, y, 0, 0, SWP_NOSIZE | flags);
  PumpMessages();
}

}  // namespace

// The "type" step sends these characters one by one and then expects the edit window to hold
// exactly this text.
const char ScriptedDesktop::kTyped[] = "panecast 42";

ScriptedDesktop::ScriptedDesktop(Backdrop backdrop)
    : back_(120, 100, 420, 300, RGB(240, 240, 240)),
      front_(300, 260, 260, 220, RGB(30, 90, 200)),
      shaped_(100, 470, 200, 140, RGB(20, 160, 60)) {
  // The backdrop covers the whole screen in one flat colour, so the scene is drawn over a known
  // background.
  if (backdrop == Backdrop::kShown) {
    backdrop_ = std::make_unique<TestWindow>(0, 0, GetSystemMetrics(SM_CXSCREEN),
                                             GetSystemMetrics(SM_CYSCREEN), RGB(0, 100, 120), 0,
                                             WS_POPUP);
    // Shown at the bottom without taking the foreground: the attendee's window of another
    // process, opened before the scene, stays above it.
    SetWindowPos(backdrop_->hwnd(), HWND_BOTTOM, 0, 0, 0, 0,
                 SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE | SWP_SHOWWINDOW);
  }
  // An elliptic region in window coordinates makes the window non-rectangular; TRUE has the system
  // redraw it at once.
  SetWindowRgn(shaped_.hwnd(), CreateEllipticRgn(0, 0, 200, 140), TRUE);
  // An edit control owned by this thread, used as the target of the typing step; the destructor
  // destroys it.
  editor_ = CreateWindowExA(0, "EDIT", "", WS_POPUP | WS_VISIBLE | WS_BORDER | ES_MULTILINE, 600,
                            60, 300, 160, nullptr, nullptr, GetModuleHandleA(nullptr), nullptr);
  // Parking the pointer keeps it away from the windows while the first key frame is taken.
  MoveMouse(kMouseParked.x, kMouseParked.y);
  PumpMessages();
}

ScriptedDesktop::~ScriptedDesktop() {
  if (editor_) DestroyWindow(editor_);
  // Pumping lets the editor's destruction and the repaint it causes be handled before the next
  // scene is built.
  PumpMessages(50);
}

std::string ScriptedDesktop::EditorText() const {
  // Text longer than 255 characters would be cut off; kTyped is well within that.
  char text[256] = {};
  GetWindowTextA(editor_, text, sizeof(text));
  return text;
}

const std::vector<ScriptedDesktop::Step>& ScriptedDesktop::Steps() {
  // Built once and shared; each lambda acts only on the desktop it is given, so the same steps
  // serve every instance.
  static const std::vector<Step> steps = {
      {"type into the edit window", [](ScriptedDesktop& d) {
         SetForegroundWindow(d.editor_);
         SetFocus(d.editor_);
         for (const char* c = kTyped; *c; ++c) {
           // Only the low byte, the virtual key, is used and the shift state is dropped. Every
           // character in kTyped is a lowercase letter, a digit or a space, so none needs shift.
           const BYTE key = LOBYTE(VkKeyScanA(*c));
           keybd_event(key, 0, 0, 0);
           keybd_event(key, 0, KEYEVENTF_KEYUP, 0);
           PumpMessages(10);
         }
         PumpMessages();
         EXPECT_EQ(d.EditorText(), kTyped) << "the keys went to another window";
       }},
      {"recolour", [](ScriptedDesktop& d) { d.back_.SetColour(RGB(200, 40, 40)); }},
      {"move", [](ScriptedDesktop& d) { Place(d.front_.hwnd(), nullptr, 520, 330, SWP_NOZORDER); }},
      {"raise", [](ScriptedDesktop& d) { Place(d.back_.hwnd(), HWND_TOP, 0, 0, SWP_NOMOVE); }},
      {"move the shaped window", [](ScriptedDesktop& d) {
         Place(d.shaped_.hwnd(), nullptr, 330, 560, SWP_NOZORDER);
       }},
      {"minimise", [](ScriptedDesktop& d) {
         ShowWindow(d.front_.hwnd(), SW_MINIMIZE);
         PumpMessages();
       }},
      {"restore", [](ScriptedDesktop& d) {
         ShowWindow(d.front_.hwnd(), SW_RESTORE);
         PumpMessages();
       }},
      {"open a window", [](ScriptedDesktop& d) {
         d.opened_ = std::make_unique<TestWindow>(640, 400, 220, 160, RGB(250, 210, 40));
       }},
      {"close that window", [](ScriptedDesktop& d) { d.opened_.reset(); }},
      {"mouse over the edit window", [](ScriptedDesktop&) { MoveMouse(700, 140); }},
      {"mouse away", [](ScriptedDesktop&) { MoveMouse(kMouseParked.x, kMouseParked.y); }},
  };
  return steps;
}

int ScriptedDesktop::CapturesPerStep() {
  // Each capture scans kRowsPerCapture rows of the table, so this many captures cover every row
  // after a step. The integer division drops any remainder.
  panecast::RowTable rows;
  rows.Build(GetSystemMetrics(SM_CYSCREEN));
  return int(rows.size() / panecast::RowTable::kRowsPerCapture);
}

int AttendeeReadDepth(int transmission_depth) {
  // At depth 8 the composition holds colours rather than indices, so it is read at 32 bits and
  // compared with the palette-expanded reference.
  return transmission_depth == 8 ? 32 : transmission_depth;
}

void ClearUnusedBytes(std::vector<uint8_t>& pixels, int depth) {
  if (depth != 32) return;
  // The fourth byte of each 32-bit pixel is zeroed so that differences there are not counted.
  for (size_t i = 3; i < pixels.size(); i += 4) pixels[i] = 0;
}

std::vector<uint8_t> AttendeePicture(HBITMAP composition, int transmission_depth) {
  const int depth = AttendeeReadDepth(transmission_depth);
  std::vector<uint8_t> pixels = panecast_test::BitmapPixels(composition, depth);
  ClearUnusedBytes(pixels, depth);
  return pixels;
}

std::vector<uint8_t> ExpectedPicture(HBITMAP reference, int transmission_depth,
                                     const std::vector<uint8_t>& palette_bgr) {
  std::vector<uint8_t> pixels = panecast_test::BitmapPixels(reference, transmission_depth);
  ClearUnusedBytes(pixels, transmission_depth);
  if (transmission_depth != 8) return pixels;
  BITMAP b = {};
  GetObjectA(reference, sizeof(b), &b);
  // Rows of 8-bit indices are padded to four bytes; for example, a width of 1023 gives a stride of
  // 1024.
  const size_t index_stride = size_t(b.bmWidth + 3) & ~size_t(3);
  // The output is 4 bytes per pixel in the same bottom-up row order, needing no padding; the
  // fourth byte stays zero, matching ClearUnusedBytes.
  std::vector<uint8_t> colours(size_t(b.bmWidth) * b.bmHeight * 4);
  // With no palette the result is all zeros, so any real picture compared against it differs.
  if (palette_bgr.size() != 3 * 256) return colours;  // no palette: nothing can match
  for (int row = 0; row < b.bmHeight; ++row)
    for (int x = 0; x < b.bmWidth; ++x) {
      const uint8_t* entry = &palette_bgr[3 * pixels[row * index_stride + x]];
      std::copy(entry, entry + 3, &colours[(size_t(row) * b.bmWidth + x) * 4]);
    }
  return colours;
}

std::string AttendeeMismatch(panecast::Attendee& attendee, panecast::Presenter& presenter,
                             const std::vector<uint8_t>& palette_bgr, int rows) {
  const int depth = presenter.depth();
  HBITMAP picture = HBITMAP(GetCurrentObject(attendee.composition_dc(), OBJ_BITMAP));
  return panecast_test::FirstMismatch(
      AttendeePicture(picture, depth),
      ExpectedPicture(presenter.capture().screen().reference_bitmap(), depth, palette_bgr),
      GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN), AttendeeReadDepth(depth),
      rows);
}

namespace {

// Sets the pixels of `area` to 0 in a bottom-up picture of `read_depth` bits per pixel.
void Blank(std::vector<uint8_t>& pixels, int width, int height, int read_depth, RECT area) {
  const size_t stride = panecast::DibRowBytes(width, read_depth), bytes = size_t(read_depth) / 8;
  const int left = std::max(0, int(area.left)), right = std::min(width, int(area.right));
  if (left >= right) return;
  // Rows and columns are clipped to the picture, so areas reaching off screen, like the pointer
  // box near an edge, are safe to pass.
  for (int y = std::max(0, int(area.top)); y < std::min(height, int(area.bottom)); ++y) {
    // In a bottom-up picture, screen row y is stored at row height-1-y.
    uint8_t* row = &pixels[size_t(height - 1 - y) * stride];
    std::fill(row + left * bytes, row + right * bytes, 0);
  }
}

}  // namespace

std::string ScreenMismatch(panecast::Presenter& presenter, const std::vector<uint8_t>& palette_bgr,
                           const std::vector<RECT>& also_left_out, const RECT* only_in) {
  const int w = GetSystemMetrics(SM_CXSCREEN), h = GetSystemMetrics(SM_CYSCREEN);
  const int depth = presenter.depth();
  panecast::WindowDc screen(nullptr);
  panecast::OwnedMemoryDc grab_dc(CreateCompatibleDC(screen.get()));
  panecast::OwnedBitmap grab(CreateCompatibleBitmap(screen.get(), w, h));
  if (!grab_dc || !grab) return "the screen could not be read";
  {
    // The selection ends with this block, so the bitmap is deselected before ExpectedPicture reads
    // its bits.
    panecast::SelectedObject selected(grab_dc.get(), grab.get());
    BitBlt(grab_dc.get(), 0, 0, w, h, screen.get(), 0, 0, SRCCOPY);
  }
  std::vector<uint8_t> seen = ExpectedPicture(grab.get(), depth, palette_bgr);
  std::vector<uint8_t> sent =
      ExpectedPicture(presenter.capture().screen().reference_bitmap(), depth, palette_bgr);

  std::vector<RECT> left_out = also_left_out;
  POINT pointer;
  // The area around the pointer is blanked on both sides; change detection treats it more finely,
  // so the two may differ there.
  if (GetCursorPos(&pointer))
    left_out.push_back({pointer.x - kCursorBoxHalfWidth, pointer.y - kCursorBoxHalfHeight,
                        pointer.x + kCursorBoxHalfWidth, pointer.y + kCursorBoxHalfHeight});
  GUITHREADINFO gui = {};
  gui.cbSize = sizeof(gui);
  // The caret blinks independently of captures, so its rectangle is mapped to screen coordinates
  // and left out.
  if (GetGUIThreadInfo(0, &gui) && gui.hwndCaret) {
    RECT caret = gui.rcCaret;
    MapWindowPoints(gui.hwndCaret, nullptr, reinterpret_cast<POINT*>(&caret), 2);
    left_out.push_back(caret);
  }
  // Four bands surround only_in: full-width strips above and below it, and strips to its left and
  // right between them.
  if (only_in) {
    const RECT& in = *only_in;
    left_out.push_back({0, 0, w, in.top});
    left_out.push_back({0, in.bottom, w, h});
    left_out.push_back({0, in.top, in.left, in.bottom});
    left_out.push_back({in.right, in.top, w, in.bottom});
  }
  const int read_depth = AttendeeReadDepth(depth);
  for (const RECT& area : left_out) {
    Blank(seen, w, h, read_depth, area);
    Blank(sent, w, h, read_depth, area);
  }
  const std::string mismatch = panecast_test::FirstMismatch(seen, sent, w, h, read_depth);
  return mismatch.empty() ? "" : "the screen and the presenter's picture differ: " + mismatch;
}

std::vector<uint8_t> ReferenceBytes(const panecast::ScreenImages& images) {
  GdiFlush();  // the image is a DIB section: GDI may still hold drawing back
  const uint8_t* bits = images.reference_bits();
  // With no reference bits the result is empty, which never equals a real image.
  return bits ? std::vector<uint8_t>(bits, bits + images.stride() * images.height())
              : std::vector<uint8_t>();
}

std::vector<uint8_t> PaletteOf(const uint8_t* packet, uint32_t length) {
  panecast::PacketView view;
  const uint8_t* bgr;
  uint16_t count;
  if (!panecast::ParsePacket(packet, length, &view) ||
      !panecast::ReadPalette(view.section(panecast::kSectionPalette), &bgr, &count))
    return {};
  // Three bytes per entry. Any parse failure returns an empty palette, which ExpectedPicture
  // treats as having no palette.
  return std::vector<uint8_t>(bgr, bgr + 3 * count);
}

int RowsFinishedBy(const uint8_t* piece, uint32_t length, int frame_height) {
  panecast::PacketView view;
  if (!panecast::ParsePacket(piece, length, &view)) return 0;
  // A piece without the more-pieces flag is the last one and finishes the whole frame.
  if (!(view.flags & panecast::kFlagMorePieces)) return frame_height;
  panecast::TileReader tiles(view.section(panecast::kSectionTiles));
  panecast::TileHeader tile;
  const uint8_t* data;
  int band = -1;
  while (tiles.Next(&tile, &data)) band = tile.band;
  // The frame is split into bands of height/16 rows, at least 1. For example, a height of 768
  // gives bands of 48 rows, and a last band of 3 gives 192 finished rows. A piece with no tiles
  // leaves band at -1 and yields 0 rows.
  const int band_height = std::max(1, frame_height >> 4);
  return std::min(frame_height, (band + 1) * band_height);
}

}  // namespace decoding_test
