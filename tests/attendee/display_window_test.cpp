// The attendee's display window with a known picture in its surfaces: what the window
// shows (centred, scrolled), its scroll bars, the wheel, the cursor over it, and the
// remote-control commands it builds while this attendee controls the presenter.
#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "attendee/attendee.h"
#include "client_window.h"
#include "gdi_handles.h"

namespace {

using attendee_test::ClientWindow;
using attendee_test::PumpMessages;
using panecast::Attendee;

// State values passed to SetRemoteControl and returned by GetRemoteControlStatus.
constexpr uint8_t RC_CONTROL = 1, RC_IDLE = 3, RC_POINTER = 4;
constexpr COLORREF kBlack = RGB(0, 0, 0);
constexpr COLORREF kNoFrameFill = 0xA56E3A;

// Every frame pixel tells where it came from, and none is black or the no-frame fill.
COLORREF FramePixel(int x, int y) {
  // Red is the low byte of x and green the low byte of y. Blue is 0x40 plus bits 8 to 10 of x in
  // bits 3 to 5 and bits 8 to 10 of y in bits 0 to 2, so every point below 2048 on each side is
  // distinct and blue stays within 0x40 to 0x7F. For example, (300, 5) is RGB(44, 5, 0x48).
  return RGB(x & 0xFF, y & 0xFF, 0x40 | (((x >> 8) & 7) << 3) | ((y >> 8) & 7));
}

// The rows are stored as 0x00RRGGBB, and the negative height makes the DIB top-down, so row 0
// lands on device row 0.
void DrawPicture(HDC dc, int width, int height) {
  std::vector<uint32_t> rows(size_t(width) * height);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      COLORREF c = FramePixel(x, y);
      rows[size_t(y) * width + x] = (GetRValue(c) << 16) | (GetGValue(c) << 8) | GetBValue(c);
    }
  BITMAPINFO info = {};
  info.bmiHeader.biSize = sizeof(info.bmiHeader);
  info.bmiHeader.biWidth = width;
  info.bmiHeader.biHeight = -height;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  SetDIBitsToDevice(dc, 0, 0, width, height, 0, 0, 0, height, rows.data(), &info,
                    DIB_RGB_COLORS);
}

SCROLLINFO Bar(HWND window, int bar) {
  SCROLLINFO info = {};
  info.cbSize = sizeof(info);
  info.fMask = SIF_ALL;
  // A window without that bar makes GetScrollInfo fail; all zeros are then reported, so tests can
  // expect nMax 0.
  if (!GetScrollInfo(window, bar, &info)) info = SCROLLINFO{};
  return info;
}

// Only the position is changed. No WM_HSCROLL or WM_VSCROLL is sent to the window.
void SetPosition(HWND window, int bar, int position) {
  SCROLLINFO info = {};
  info.cbSize = sizeof(info);
  info.fMask = SIF_POS;
  info.nPos = position;
  SetScrollInfo(window, bar, &info, TRUE);
}

struct Command {
  std::vector<uint8_t> bytes;
  uint32_t value;
};
// A global, because the command callback is a plain function with only a uint32_t value to pass
// along; SetUp clears it.
std::vector<Command> g_commands;

void __cdecl RecordCommand(const uint8_t* command, uint32_t length, uint32_t value) {
  // The bytes are copied, so each recorded command outlives the call.
  g_commands.push_back({std::vector<uint8_t>(command, command + length), value});
}

// Layout: type byte 1, then five little-endian 16-bit fields (message, x, y, data, id length),
// then the id. For "me" that is 11 + 2 = 13 bytes.
std::vector<uint8_t> MouseCommand(uint16_t message, uint16_t x, uint16_t y, uint16_t data,
                                  const std::string& id) {
  const uint16_t fields[] = {message, x, y, data, uint16_t(id.size())};
  std::vector<uint8_t> c(11 + id.size());
  c[0] = 1;
  for (int i = 0; i < 5; ++i) {
    c[1 + 2 * i] = uint8_t(fields[i]);
    c[2 + 2 * i] = uint8_t(fields[i] >> 8);
  }
  std::copy(id.begin(), id.end(), c.begin() + 11);
  return c;
}

// A cursor file of 32 x 32 monochrome pixels with the given hot spot.
void WriteCursorFile(const std::wstring& path, uint16_t hot_x, uint16_t hot_y) {
  std::vector<uint8_t> f;
  auto u16 = [&f](uint32_t v) {
    f.push_back(uint8_t(v));
    f.push_back(uint8_t(v >> 8));
  };
  auto u32 = [&u16](uint32_t v) {
    u16(v);
    u16(v >> 16);
  };
  // 40 bytes of BITMAPINFOHEADER, 8 bytes for a two-entry palette, 128 bytes of colour bits (32
  // rows of 4 bytes) and 128 bytes of mask: 304 in all.
  const uint32_t image_size = 40 + 8 + 128 + 128;
  // The directory header is reserved 0, type 2, one image. The entry's offset 22 is the 6-byte
  // header plus the 16-byte entry, so the image starts right after them.
  u16(0), u16(2), u16(1);                                      // cursor directory, one image
  f.insert(f.end(), {32, 32, 0, 0}), u16(hot_x), u16(hot_y);   // its entry
  u32(image_size), u32(22);
  // The height is 64 because the colour rows and the mask rows are stacked. This is one plane at 1
  // bit per pixel, uncompressed, with 256 bytes of bits.
  u32(40), u32(32), u32(64), u16(1), u16(1), u32(0), u32(256);  // header: colour + mask rows
  u32(0), u32(0), u32(2), u32(0);
  u32(0x000000), u32(0xFFFFFF);
  for (int i = 0; i < 128; ++i) f.push_back(uint8_t(i));  // colour bits
  for (int i = 0; i < 128; ++i) f.push_back(0);           // mask: all drawn
  HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
  DWORD written = 0;
  WriteFile(file, f.data(), DWORD(f.size()), &written, nullptr);
  CloseHandle(file);
}

// Writes "annotate\\int.cur" and "annotate\\intf.cur" into `folder` with the given hot
// spots, and removes them again.
class CursorFiles {
 public:
  CursorFiles(const std::wstring& folder, uint16_t pointer_hot, uint16_t pressed_hot)
      : annotate_(folder + L"\\annotate") {
    CreateDirectoryW(annotate_.c_str(), nullptr);
    // Each file's hot y is its hot x plus 1 or plus 2, so the two files can be told apart.
    WriteCursorFile(annotate_ + L"\\int.cur", pointer_hot, pointer_hot + 1);
    WriteCursorFile(annotate_ + L"\\intf.cur", pressed_hot, pressed_hot + 2);
  }
  ~CursorFiles() {
    DeleteFileW((annotate_ + L"\\int.cur").c_str());
    DeleteFileW((annotate_ + L"\\intf.cur").c_str());
    RemoveDirectoryW(annotate_.c_str());
  }
  CursorFiles(const CursorFiles&) = delete;
  CursorFiles& operator=(const CursorFiles&) = delete;

 private:
  std::wstring annotate_;
};

std::wstring ProgramFolder() {
  wchar_t path[MAX_PATH];
  DWORD length = GetModuleFileNameW(nullptr, path, MAX_PATH);
  std::wstring folder(path, length);
  // The module's path up to its last backslash.
  return folder.substr(0, folder.find_last_of(L'\\'));
}

// Runs the test in a fresh current directory, with or without the cursor files (hot
// spots x 3 and 7). Decoys (hot spots x 1 and 2) lie beside the program, where Wine's
// loader also looks for a relative name: the attendee must take the current directory's.
class CursorFolder {
 public:
  explicit CursorFolder(bool with_files) {
    GetCurrentDirectoryW(MAX_PATH, previous_);
    wchar_t temp[MAX_PATH];
    GetTempPathW(MAX_PATH, temp);
    // The process id in the name keeps concurrent test processes out of each other's folders.
    folder_ = std::wstring(temp) + L"attendee_cursors_" + std::to_wstring(GetCurrentProcessId());
    CreateDirectoryW(folder_.c_str(), nullptr);
    if (with_files) files_ = std::make_unique<CursorFiles>(folder_, 3, 7);
    std::wstring beside = ProgramFolder() + L"\\annotate";
    // Decoys are written only when no annotate folder exists beside the program, so an existing
    // one is neither overwritten nor deleted by ~CursorFiles.
    if (GetFileAttributesW(beside.c_str()) == INVALID_FILE_ATTRIBUTES)
      decoys_ = std::make_unique<CursorFiles>(ProgramFolder(), 1, 2);
    SetCurrentDirectoryW(folder_.c_str());
  }
  ~CursorFolder() {
    // The previous directory is restored first, because Windows does not remove a process's
    // current directory.
    SetCurrentDirectoryW(previous_);
    files_.reset();
    decoys_.reset();
    RemoveDirectoryW(folder_.c_str());
  }

 private:
  wchar_t previous_[MAX_PATH] = {};
  std::wstring folder_;
  std::unique_ptr<CursorFiles> files_;
  std::unique_ptr<CursorFiles> decoys_;
};

POINT HotSpot(HCURSOR cursor) {
  ICONINFO info = {};
  // Returns (-1, -1) for a null cursor or a failed query. GetIconInfo creates bitmaps that the
  // caller must delete.
  if (!cursor || !GetIconInfo(cursor, &info)) return {-1, -1};
  DeleteObject(info.hbmMask);
  if (info.hbmColor) DeleteObject(info.hbmColor);
  return {LONG(info.xHotspot), LONG(info.yHotspot)};
}

// SPI_SETWHEELSCROLLLINES changes the setting for the whole session, so SetUp saves it and
// TearDown puts it back after dropping the attendee.
class DisplayWindowTest : public ::testing::Test {
 protected:
  static constexpr uint32_t kCallbackValue = 0xC0FFEE;

  void SetUp() override {
    g_commands.clear();
    SystemParametersInfoW(SPI_GETWHEELSCROLLLINES, 0, &saved_wheel_lines_, 0);
  }
  void TearDown() override {
    attendee.reset();
    SystemParametersInfoW(SPI_SETWHEELSCROLLLINES, saved_wheel_lines_, nullptr, 0);
  }

  // A window at (40, 40) with an attendee attached to it.
  void Open(int width, int height) {
    // The old attendee is released while its window still exists; the old window is destroyed only
    // when `window` is replaced on the next line.
    attendee.reset();
    window = std::make_unique<ClientWindow>(40, 40, width, height);
    attendee = std::make_unique<Attendee>();
    attendee->AttachWindow(window->hwnd());
  }
  // A key frame of the given size whose display surface holds the known picture.
  void ShowFrame(int width, int height) {
    // BeginKeyFrame refuses unusable sizes (see KeyFrameOfUnusableSizeLeavesNoFrame), so the
    // assertion stops the test before it draws into a null DC.
    ASSERT_NE(attendee->BeginKeyFrame(width, height), nullptr);
    DrawPicture(attendee->display_dc(), width, height);
    InvalidateRect(window->hwnd(), nullptr, TRUE);
  }
  void Control(uint8_t state, const std::string& controller, const std::string& own) {
    // SetOwnId is skipped for an empty own id, which is how the "both ids empty" case runs.
    if (!own.empty()) {
      ASSERT_TRUE(attendee->SetOwnId(reinterpret_cast<const uint8_t*>(own.data()),
                                     uint32_t(own.size())));
    }
    ASSERT_TRUE(attendee->SetRemoteControl(
        state, reinterpret_cast<const uint8_t*>(controller.data()), uint32_t(controller.size())));
    attendee->SetCommandProc(&RecordCommand, kCallbackValue);
  }
  void SetWheelLines(UINT lines) {
    SystemParametersInfoW(SPI_SETWHEELSCROLLLINES, lines, nullptr, 0);
    // WM_SETTINGCHANGE makes the window read the setting again; setting it without this message,
    // as WheelLearnsItsUnitFirstThenAccumulates does, leaves the window's unit unread.
    SendMessageW(window->hwnd(), WM_SETTINGCHANGE, SPI_SETWHEELSCROLLLINES, 0);
  }
  LRESULT SetCursorMessage(WORD hit_test, WORD mouse_message) {
    return SendMessageW(window->hwnd(), WM_SETCURSOR, WPARAM(window->hwnd()),
                        MAKELPARAM(hit_test, mouse_message));
  }
  void Wheel(int16_t delta, int client_x = 10, int client_y = 10) {
    POINT at = {client_x, client_y};
    // WM_MOUSEWHEEL carries screen coordinates in lParam, and its delta is the high word of
    // wParam.
    ClientToScreen(window->hwnd(), &at);
    SendMessageW(window->hwnd(), WM_MOUSEWHEEL, MAKEWPARAM(0, uint16_t(delta)),
                 MAKELPARAM(at.x, at.y));
  }

  // The window shows frame point (x + offset.x, y + offset.y) at client point (x, y), and
  // black wherever that point is outside the frame.
  ::testing::AssertionResult ShowsFrame(POINT offset, int frame_width, int frame_height) {
    // With offset (-100, -70), client (100, 70) must show frame point (0, 0), and client (0, 0)
    // maps to (-100, -70), so it must be black.
    std::vector<COLORREF> pixels = window->Capture();
    SIZE size = window->ClientSize();
    int wrong = 0;
    std::string first;
    for (int y = 0; y < size.cy; ++y)
      for (int x = 0; x < size.cx; ++x) {
        int fx = x + offset.x, fy = y + offset.y;
        bool inside = fx >= 0 && fy >= 0 && fx < frame_width && fy < frame_height;
        COLORREF expected = inside ? FramePixel(fx, fy) : kBlack;
        COLORREF seen = pixels[size_t(y) * size.cx + x];
        if (seen != expected && wrong++ == 0) {
          char text[120];
          std::snprintf(text, sizeof(text), "client %d,%d shows 0x%06lx, expected 0x%06lx", x,
                        y, static_cast<unsigned long>(seen), static_cast<unsigned long>(expected));
          first = text;
        }
      }
    if (wrong == 0) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << wrong << " pixels wrong; first: " << first;
  }

  std::unique_ptr<ClientWindow> window;
  std::unique_ptr<Attendee> attendee;
  UINT saved_wheel_lines_ = 3;
};

TEST_F(DisplayWindowTest, SmallFrameIsCentredWithBlackMarginsAndNoScrollBars) {
  struct Case {
    int window_width, window_height, frame_width, frame_height;
    POINT offset;
  };
  // The margin is half the spare room, rounded down. 300 - 100 = 200 gives 100 and 200 - 60 = 140
  // gives 70. 301 - 100 = 201 gives 100, and 141 - 60 = 81 gives 40.
  const Case cases[] = {
      {300, 200, 100, 60, {-100, -70}},
      {301, 141, 100, 60, {-100, -40}},  // odd spare room: the extra pixel goes right/below
      {120, 90, 120, 90, {0, 0}},        // exactly the window's size
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.window_width);
    Open(c.window_width, c.window_height);
    ShowFrame(c.frame_width, c.frame_height);
    EXPECT_TRUE(ShowsFrame(c.offset, c.frame_width, c.frame_height));
    // The decoder's offset must match what the window shows, so points map the same way in both
    // directions.
    POINT decoder_offset = attendee->ScreenOffset();
    EXPECT_EQ(decoder_offset.x, c.offset.x);
    EXPECT_EQ(decoder_offset.y, c.offset.y);
    EXPECT_EQ(GetWindowLongW(window->hwnd(), GWL_STYLE) & (WS_HSCROLL | WS_VSCROLL), 0);
  }
}

TEST_F(DisplayWindowTest, OneShortDimensionSetsBothBarsAndScrollingRepaints) {
  Open(200, 300);
  ShowFrame(400, 100);  // wider than the window, far less tall
  SIZE client = window->ClientSize();
  SCROLLINFO vertical = Bar(window->hwnd(), SB_VERT);
  SCROLLINFO horizontal = Bar(window->hwnd(), SB_HORZ);
  // The ranges are set on both axes. The vertical page covers the whole range, so only the
  // horizontal bar shows and takes SM_CYHSCROLL from the client height.
  EXPECT_EQ(vertical.nMax, 99);
  EXPECT_GE(int(vertical.nPage), vertical.nMax - vertical.nMin + 1) << "page covers the range";
  EXPECT_EQ(horizontal.nMax, 399);
  EXPECT_EQ(int(horizontal.nPage), client.cx);
  EXPECT_EQ(client.cy, 300 - GetSystemMetrics(SM_CYHSCROLL));
  const int top_margin = (client.cy - 100) / 2;
  EXPECT_TRUE(ShowsFrame({0, -top_margin}, 400, 100));

  SendMessageW(window->hwnd(), WM_HSCROLL, SB_PAGEDOWN, 0);
  // A page is nPage, which equals client.cx.
  EXPECT_EQ(GetScrollPos(window->hwnd(), SB_HORZ), client.cx);
  EXPECT_TRUE(ShowsFrame({client.cx, -top_margin}, 400, 100));
  SendMessageW(window->hwnd(), WM_HSCROLL, SB_PAGEDOWN, 0);  // clamped at the right edge
  // The largest position is nMax - nPage + 1 = 400 - client.cx, so a second page down stops there.
  EXPECT_EQ(GetScrollPos(window->hwnd(), SB_HORZ), 400 - client.cx);
  EXPECT_TRUE(ShowsFrame({400 - client.cx, -top_margin}, 400, 100));
}

TEST_F(DisplayWindowTest, ResizingRefitsTheBarsAndRecentresTheFrame) {
  Open(200, 150);
  ShowFrame(300, 200);
  HWND w = window->hwnd();
  SendMessageW(w, WM_VSCROLL, SB_PAGEDOWN, 0);
  ASSERT_NE(GetScrollPos(w, SB_VERT), 0);
  ASSERT_NE(GetWindowLongW(w, GWL_STYLE) & WS_VSCROLL, 0);

  SetWindowPos(w, nullptr, 0, 0, 400, 300, SWP_NOMOVE | SWP_NOZORDER);
  EXPECT_EQ(GetWindowLongW(w, GWL_STYLE) & (WS_HSCROLL | WS_VSCROLL), 0);
  // In the 400 x 300 window, (400 - 300) / 2 = 50 and (300 - 200) / 2 = 50.
  EXPECT_TRUE(ShowsFrame({-50, -50}, 300, 200));

  // At 250 x 160 the frame is too big in both directions, so both bars return and each takes its
  // width from the client area.
  SetWindowPos(w, nullptr, 0, 0, 250, 160, SWP_NOMOVE | SWP_NOZORDER);  // too small again
  SIZE client = window->ClientSize();
  EXPECT_EQ(client.cx, 250 - GetSystemMetrics(SM_CXVSCROLL));
  EXPECT_EQ(client.cy, 160 - GetSystemMetrics(SM_CYHSCROLL));
  EXPECT_EQ(Bar(w, SB_HORZ).nMax, 299);
  EXPECT_EQ(int(Bar(w, SB_HORZ).nPage), client.cx);
  EXPECT_EQ(Bar(w, SB_VERT).nMax, 199);
  EXPECT_EQ(int(Bar(w, SB_VERT).nPage), client.cy) << "the page is the new client height";
  EXPECT_TRUE(ShowsFrame({0, 0}, 300, 200));
}

TEST_F(DisplayWindowTest, ScrollRequestsPerAxis) {
  Open(200, 150);
  ShowFrame(600, 500);
  HWND w = window->hwnd();
  SIZE client = window->ClientSize();
  const int v_last = 500 - client.cy, h_last = 600 - client.cx;
  struct Case {
    const char* what;
    UINT message;
    int start, request, expected;
  };
  // A line is 5 pixels. Moving up from 3 stops at 0, and SB_TOP and SB_BOTTOM change nothing on
  // the horizontal bar.
  const Case cases[] = {
      {"vertical line down", WM_VSCROLL, 0, SB_LINEDOWN, 5},
      {"vertical line up", WM_VSCROLL, 20, SB_LINEUP, 15},
      {"vertical page down", WM_VSCROLL, 3, SB_PAGEDOWN, 3 + client.cy},
      {"vertical page up", WM_VSCROLL, client.cy + 10, SB_PAGEUP, 10},
      {"vertical top", WM_VSCROLL, 30, SB_TOP, 0},
      {"vertical bottom", WM_VSCROLL, 0, SB_BOTTOM, v_last},
      {"vertical thumb position", WM_VSCROLL, 30, SB_THUMBPOSITION, 30},
      {"horizontal line right", WM_HSCROLL, 0, SB_LINEDOWN, 5},
      {"horizontal line left", WM_HSCROLL, 3, SB_LINEUP, 0},
      {"horizontal page right", WM_HSCROLL, 0, SB_PAGEDOWN, client.cx},
      {"horizontal page left", WM_HSCROLL, h_last, SB_PAGEUP, h_last - client.cx},
      {"horizontal top is ignored", WM_HSCROLL, 30, SB_TOP, 30},
      {"horizontal bottom is ignored", WM_HSCROLL, 30, SB_BOTTOM, 30},
  };
  for (const Case& c : cases) {
    int bar = c.message == WM_VSCROLL ? SB_VERT : SB_HORZ;
    int other = bar == SB_VERT ? SB_HORZ : SB_VERT;
    SetPosition(w, bar, c.start);
    // The other bar is set to 7 to show that a request moves only its own axis.
    SetPosition(w, other, 7);
    SendMessageW(w, c.message, c.request, 0);
    EXPECT_EQ(GetScrollPos(w, bar), c.expected) << c.what;
    EXPECT_EQ(GetScrollPos(w, other), 7) << c.what;
  }
  // After a request the picture matches the bars: scrolled and newly painted parts alike.
  SetPosition(w, SB_HORZ, 0);
  SetPosition(w, SB_VERT, 0);
  InvalidateRect(w, nullptr, TRUE);
  SendMessageW(w, WM_VSCROLL, SB_LINEDOWN, 0);
  SendMessageW(w, WM_HSCROLL, SB_PAGEDOWN, 0);
  // One line down is 5 and one page right is client.cx, so both the scrolled part and the newly
  // painted part must agree with offset (client.cx, 5).
  EXPECT_TRUE(ShowsFrame({client.cx, 5}, 600, 500));
}

TEST_F(DisplayWindowTest, WheelLearnsItsUnitFirstThenAccumulates) {
  Open(200, 150);
  ShowFrame(300, 600);
  HWND w = window->hwnd();
  Control(RC_CONTROL, "me", "me");

  // A wheel-scroll-lines setting of 0 leaves the unit 0: no scrolling and no command.
  SetWheelLines(0);
  Wheel(-120);
  Wheel(-120);
  EXPECT_EQ(GetScrollPos(w, SB_VERT), 0);

  SystemParametersInfoW(SPI_SETWHEELSCROLLLINES, 3, nullptr, 0);  // unit 40, not yet read
  Wheel(-120);  // the first message with a zero unit only learns the unit
  EXPECT_EQ(GetScrollPos(w, SB_VERT), 0);
  // The running total is -20, less than one 40 unit.
  Wheel(-20);  // less than a unit: only accumulates
  EXPECT_EQ(GetScrollPos(w, SB_VERT), 0);
  Wheel(-20);  // adds up to one unit: one line
  EXPECT_EQ(GetScrollPos(w, SB_VERT), 5);
  // -120 is three units of 40, so 5 + 3 × 5 = 20.
  Wheel(-120);  // three units, three lines
  EXPECT_EQ(GetScrollPos(w, SB_VERT), 20);
  // +100 is two units (80), so 20 - 10 = 10, and 20 is kept for the next message.
  Wheel(100);  // two units up, 20 left over
  EXPECT_EQ(GetScrollPos(w, SB_VERT), 10);
  // 20 left over plus 20 makes one unit: 10 - 5 = 5.
  Wheel(20);
  EXPECT_EQ(GetScrollPos(w, SB_VERT), 5);
  EXPECT_TRUE(g_commands.empty()) << "a wheel that scrolls the view is not sent";
}

TEST_F(DisplayWindowTest, CommandsCarryTheFramePointUnderTheMouse) {
  // Centred: the frame starts at client (100, 70).
  Open(300, 200);
  ShowFrame(100, 60);
  Control(RC_CONTROL, "me", "me");
  // The frame starts at client (100, 70), so client (150, 100) is frame point (50, 30).
  SendMessageW(window->hwnd(), WM_MOUSEMOVE, 0, MAKELPARAM(150, 100));
  ASSERT_EQ(g_commands.size(), 1u);
  EXPECT_EQ(g_commands[0].bytes, MouseCommand(WM_MOUSEMOVE, 50, 30, 0, "me"));
  EXPECT_EQ(g_commands[0].value, kCallbackValue);

  // Scrolled: client (10, 20) with the view at (40, 25) is frame point (50, 45).
  g_commands.clear();
  Open(200, 150);
  ShowFrame(600, 500);
  Control(RC_CONTROL, "me", "me");
  SetPosition(window->hwnd(), SB_HORZ, 40);
  SetPosition(window->hwnd(), SB_VERT, 25);
  // Focus is removed first, so the check at the end shows that the button message set it.
  SetFocus(nullptr);
  SendMessageW(window->hwnd(), WM_RBUTTONDOWN, MK_RBUTTON, MAKELPARAM(10, 20));
  SendMessageW(window->hwnd(), WM_LBUTTONDBLCLK, MK_LBUTTON, MAKELPARAM(11, 21));
  ASSERT_EQ(g_commands.size(), 2u);
  EXPECT_EQ(g_commands[0].bytes, MouseCommand(WM_RBUTTONDOWN, 50, 45, 0, "me"));
  EXPECT_EQ(g_commands[1].bytes, MouseCommand(WM_LBUTTONDBLCLK, 51, 46, 0, "me"));
  EXPECT_EQ(GetFocus(), window->hwnd()) << "a button message focuses the window";
}

TEST_F(DisplayWindowTest, KeyCommandsOnlyWhileControlling) {
  Open(300, 200);
  ShowFrame(100, 60);
  Control(RC_CONTROL, "me", "me");
  // Only the low byte of wParam is kept: 0x141 is sent as 0x41.
  SendMessageW(window->hwnd(), WM_KEYDOWN, 0x141, 0x001E0001);  // only the low byte counts
  SendMessageW(window->hwnd(), WM_KEYUP, VK_ESCAPE, 0xC0010001);
  ASSERT_EQ(g_commands.size(), 2u);
  // Key commands are 13 bytes like the mouse command for "me": type 2, then the id length as a
  // little-endian 16-bit value at bytes 9 and 10, then the id.
  const std::vector<uint8_t> down = {2, 0x00, 0x01, 0x41, 0, 0, 0, 0, 0, 2, 0, 'm', 'e'};
  const std::vector<uint8_t> up = {2, 0x01, 0x01, VK_ESCAPE, 0, 0, 0, 0, 0, 2, 0, 'm', 'e'};
  EXPECT_EQ(g_commands[0].bytes, down);
  EXPECT_EQ(g_commands[1].bytes, up);

  // Pointer mode sends the mouse but never the keyboard.
  g_commands.clear();
  Control(RC_POINTER, "me", "me");
  SendMessageW(window->hwnd(), WM_KEYDOWN, 'A', 0);
  // Client (100, 70) is frame point (0, 0) in this centred frame.
  SendMessageW(window->hwnd(), WM_MOUSEMOVE, 0, MAKELPARAM(100, 70));
  ASSERT_EQ(g_commands.size(), 1u);
  EXPECT_EQ(g_commands[0].bytes, MouseCommand(WM_MOUSEMOVE, 0, 0, 0, "me"));
}

TEST_F(DisplayWindowTest, NoCommandUnlessThisAttendeeIsTheController) {
  struct Case {
    const char* what;
    uint8_t state;
    std::string controller, own;
    bool callback;
    bool sends;
  };
  // The ids must match in length and in bytes, so "me" against "mex" fails and two empty ids
  // match. No callback means no command.
  const Case cases[] = {
      {"controller", RC_CONTROL, "me", "me", true, true},
      {"another attendee controls", RC_CONTROL, "you", "me", true, false},
      {"same bytes, longer id", RC_CONTROL, "me", "mex", true, false},
      {"both ids empty", RC_CONTROL, "", "", true, true},
      {"idle", RC_IDLE, "me", "me", true, false},
      {"no callback", RC_CONTROL, "me", "me", false, false},
  };
  for (const Case& c : cases) {
    g_commands.clear();
    Open(300, 200);
    ShowFrame(100, 60);
    Control(c.state, c.controller, c.own);
    // Set after Control, which has installed RecordCommand.
    if (!c.callback) attendee->SetCommandProc(nullptr, 0);
    window->ClearReceived();
    SendMessageW(window->hwnd(), WM_MOUSEMOVE, 0, MAKELPARAM(120, 80));
    SendMessageW(window->hwnd(), WM_KEYDOWN, 'A', 0);
    EXPECT_EQ(g_commands.size(), c.sends ? 2u : 0u) << c.what;
    EXPECT_EQ(window->Received(WM_MOUSEMOVE) + window->Received(WM_KEYDOWN), 2)
        << c.what << ": the window's own procedure gets every message";
  }
}

TEST_F(DisplayWindowTest, WheelThatCannotScrollBecomesACommand) {
  Open(300, 200);
  // The frame fits the window, so the wheel has nothing to scroll and is sent on instead.
  ShowFrame(100, 60);  // centred, no scroll bars
  Control(RC_CONTROL, "me", "me");
  SetWheelLines(3);
  SetFocus(nullptr);
  Wheel(-120, 150, 100);  // client (150, 100): frame point (50, 30)
  ASSERT_EQ(g_commands.size(), 1u);
  // The delta goes in the data field as its 16-bit value, uint16_t(-120).
  EXPECT_EQ(g_commands[0].bytes, MouseCommand(WM_MOUSEWHEEL, 50, 30, uint16_t(-120), "me"));
  EXPECT_EQ(GetFocus(), window->hwnd());
}

TEST_F(DisplayWindowTest, MovingToAnotherWindowClearsTheFirstWindowsBars) {
  Open(200, 150);
  ShowFrame(600, 500);
  HWND first = window->hwnd();
  ASSERT_EQ(Bar(first, SB_VERT).nMax, 499);
  ClientWindow second(300, 40, 200, 150);
  attendee->AttachWindow(second.hwnd());
  for (int bar : {SB_VERT, SB_HORZ}) {
    SCROLLINFO info = Bar(first, bar);
    // Detaching resets both bars of the first window to an empty range and page.
    EXPECT_EQ(info.nMax, 0);
    EXPECT_EQ(info.nPage, 0u);
  }
  EXPECT_EQ(Bar(second.hwnd(), SB_HORZ).nMax, 599) << "fitted to the frame at once";
}

TEST_F(DisplayWindowTest, RegionsGoFromCompositionToDisplayToWindow) {
  Open(300, 200);
  // Before any key frame, the window shows the no-frame fill.
  ASSERT_EQ(window->Capture().front(), kNoFrameFill);  // painted before the key frame
  ASSERT_NE(attendee->BeginKeyFrame(100, 60), nullptr);
  // The picture goes into the composition surface, not the display surface, so only what Show
  // copies can reach the window.
  DrawPicture(attendee->composition_dc(), 100, 60);
  const panecast::ScreenRect parts[] = {{10, 10, 30, 20}, {60, 40, 70, 60}};
  panecast::ScreenRegion region;
  region.SetRects(parts, 2);
  panecast::FrameUpdate update;
  update.changed = &region;
  update.present = &region;
  attendee->Show(update);
  // Only the region reached the window, at its place in the centred frame.
  std::vector<COLORREF> pixels = window->Capture();
  // The centred 100 x 60 frame starts at client (100, 70), so frame (fx, fy) is index (fy + 70) ×
  // 300 + fx + 100.
  auto at = [&](int fx, int fy) { return pixels[size_t(fy + 70) * 300 + fx + 100]; };
  EXPECT_EQ(at(10, 10), FramePixel(10, 10));
  EXPECT_EQ(at(29, 19), FramePixel(29, 19));
  EXPECT_EQ(at(65, 59), FramePixel(65, 59));
  // Rectangle right and bottom edges are exclusive: x = 30 lies just outside {10, 10, 30, 20}.
  EXPECT_EQ(at(30, 19), kNoFrameFill) << "outside the region the window is untouched";
  EXPECT_EQ(at(50, 30), kNoFrameFill);
  // A repaint shows the display surface: the region's picture, black elsewhere.
  InvalidateRect(window->hwnd(), nullptr, TRUE);
  pixels = window->Capture();
  EXPECT_EQ(at(10, 10), FramePixel(10, 10));
  // The display surface holds only the copied region, and the rest of it is black.
  EXPECT_EQ(at(50, 30), kBlack);
}

TEST_F(DisplayWindowTest, KeyFrameOfUnusableSizeLeavesNoFrame) {
  Open(160, 120);
  ShowFrame(100, 60);
  // A zero width, a negative height and a side above kMaxFrameSide are each refused.
  for (SIZE size : {SIZE{0, 60}, SIZE{100, -1}, SIZE{Attendee::kMaxFrameSide + 1, 10}}) {
    EXPECT_EQ(attendee->BeginKeyFrame(size.cx, size.cy), nullptr) << size.cx;
    EXPECT_EQ(attendee->display_dc(), nullptr);
    EXPECT_EQ(attendee->frame_width(), 0);
    ASSERT_NE(attendee->bitmap_description(), nullptr);
    // After a refusal, a 16-bit bitmap description remains.
    EXPECT_EQ(attendee->bitmap_description()->header.biBitCount, 16);
  }
  InvalidateRect(window->hwnd(), nullptr, TRUE);
  std::vector<COLORREF> pixels = window->Capture();
  EXPECT_EQ(pixels.front(), kNoFrameFill);
  EXPECT_EQ(pixels.back(), kNoFrameFill);
}

TEST_F(DisplayWindowTest, RemoteControlStatusWithShortAndLongBuffers) {
  attendee = std::make_unique<Attendee>();
  Control(RC_CONTROL, "abcdef", "me");
  uint8_t state = 0;
  uint8_t buffer[10];
  struct Case {
    uint32_t size;
    bool result;
  };
  // The buffer must hold the 6-byte id. With size 3 the call fails and writes nothing, and in
  // every case the id length is reported back through `size`.
  for (Case c : {Case{3, false}, Case{6, true}, Case{10, true}}) {
    std::memset(buffer, 0xEE, sizeof(buffer));
    uint32_t size = c.size;
    EXPECT_EQ(attendee->GetRemoteControlStatus(&state, buffer, &size), c.result) << c.size;
    EXPECT_EQ(state, RC_CONTROL);
    EXPECT_EQ(size, 6u);
    if (c.result) {
      EXPECT_EQ(std::string(reinterpret_cast<char*>(buffer), 6), "abcdef");
      for (uint32_t i = 6; i < c.size; ++i) EXPECT_EQ(buffer[i], 0) << "cleared up to the size";
      for (uint32_t i = c.size; i < sizeof(buffer); ++i) EXPECT_EQ(buffer[i], 0xEE);
    } else {
      EXPECT_EQ(buffer[0], 0xEE) << "nothing written to a short buffer";
    }
  }
  // A controller id from a packet longer than the id area is refused whole.
  static uint8_t long_id[513];
  // The status from the earlier Control call is kept: state RC_CONTROL and the 6-byte id.
  EXPECT_FALSE(attendee->SetRemoteControl(RC_POINTER, long_id, sizeof(long_id)));
  uint32_t size = 0;
  EXPECT_TRUE(attendee->GetRemoteControlStatus(&state, nullptr, &size));
  EXPECT_EQ(state, RC_CONTROL);
  EXPECT_EQ(size, 6u);
}

TEST_F(DisplayWindowTest, PointerCursorsComeFromTheAnnotateFolder) {
  CursorFolder folder(true);
  Open(300, 200);
  ShowFrame(100, 60);
  Control(RC_POINTER, "me", "me");
  // int.cur (hot x 3) is used while the mouse is up, and intf.cur (hot x 7) while a button is
  // down; both come from the current directory's annotate folder.
  EXPECT_TRUE(SetCursorMessage(HTCLIENT, WM_MOUSEMOVE));
  EXPECT_EQ(HotSpot(GetCursor()).x, 3);
  EXPECT_TRUE(SetCursorMessage(HTCLIENT, WM_LBUTTONDOWN));
  EXPECT_EQ(HotSpot(GetCursor()).x, 7) << "the pressed pointer";
  // Over a scroll bar or the border the window's usual cursor applies.
  SetCursorMessage(HTVSCROLL, WM_MOUSEMOVE);
  // Outside HTCLIENT neither file's cursor may be set.
  EXPECT_NE(HotSpot(GetCursor()).x, 3);
  EXPECT_NE(HotSpot(GetCursor()).x, 7);
  attendee.reset();  // lets go of the files before the folder goes
}

TEST_F(DisplayWindowTest, MissingCursorFilesLeaveTheCursorAsItIs) {
  CursorFolder folder(false);
  Open(300, 200);
  ShowFrame(100, 60);
  Control(RC_POINTER, "me", "me");
  HCURSOR cross = LoadCursor(nullptr, IDC_CROSS);
  SetCursor(cross);
  // The message is reported as handled, but the cursor is not changed.
  EXPECT_TRUE(SetCursorMessage(HTCLIENT, WM_MOUSEMOVE)) << "handled all the same";
  EXPECT_EQ(GetCursor(), cross);
  EXPECT_TRUE(SetCursorMessage(HTCLIENT, WM_LBUTTONDOWN));
  EXPECT_EQ(GetCursor(), cross) << "no cursor from beside the program either";
  // Another attendee's pointer: the window's own handling (no class cursor here).
  ASSERT_TRUE(attendee->SetRemoteControl(RC_POINTER, reinterpret_cast<const uint8_t*>("you"), 3));
  // When another attendee holds the pointer, the message goes to default handling, which returns
  // FALSE.
  EXPECT_FALSE(SetCursorMessage(HTCLIENT, WM_MOUSEMOVE));
  attendee.reset();
}

TEST_F(DisplayWindowTest, ControllerSeesThePresentersCursorShape) {
  Open(300, 200);
  ShowFrame(100, 60);
  Control(RC_CONTROL, "me", "me");
  HCURSOR cross = LoadCursor(nullptr, IDC_CROSS);
  SetCursor(cross);
  EXPECT_FALSE(SetCursorMessage(HTCLIENT, WM_MOUSEMOVE)) << "no presenter cursor yet";
  EXPECT_EQ(GetCursor(), cross);

  uint8_t and_bits[32 * 4], xor_bits[32 * 4] = {};
  std::memset(and_bits, 0xFF, sizeof(and_bits));
  // An AND mask of all ones with a colour of all zeros makes a transparent cursor; fIcon FALSE
  // makes it a cursor with hot spot (5, 6).
  ICONINFO shape = {FALSE, 5, 6, CreateBitmap(32, 32, 1, 1, and_bits),
                    CreateBitmap(32, 32, 1, 1, xor_bits)};
  HCURSOR older = attendee->cursor_cache().Add(77, panecast::OwnedIcon(CreateIconIndirect(&shape)));
  shape.xHotspot = 8;
  // Adding under the same id keeps both shapes; Find returns the one added last.
  HCURSOR newer = attendee->cursor_cache().Add(77, panecast::OwnedIcon(CreateIconIndirect(&shape)));
  // CreateIconIndirect copies the bitmaps, so the test deletes its own.
  DeleteObject(shape.hbmMask);
  DeleteObject(shape.hbmColor);
  ASSERT_NE(older, nullptr);
  ASSERT_NE(newer, nullptr);
  EXPECT_EQ(attendee->cursor_cache().Find(77), newer) << "newest first";
  EXPECT_EQ(attendee->cursor_cache().Find(78), nullptr);
  panecast::FramePoint hot_spot;
  ASSERT_TRUE(attendee->UseCursor(77, &hot_spot));
  EXPECT_EQ(attendee->remote_cursor(), newer);
  // The hot spot comes from the cursor found: x 8 from the newer shape, y 6 from both.
  EXPECT_EQ(hot_spot.x, 8);
  EXPECT_EQ(hot_spot.y, 6);
  EXPECT_TRUE(SetCursorMessage(HTCLIENT, WM_MOUSEMOVE));
  EXPECT_EQ(GetCursor(), newer);

  // An identifier with no shape leaves no presenter cursor, rather than the one before.
  SetCursor(cross);
  // An unknown id clears the remote cursor instead of keeping the one before it.
  EXPECT_FALSE(attendee->UseCursor(78, &hot_spot));
  EXPECT_EQ(attendee->remote_cursor(), nullptr);
  EXPECT_FALSE(SetCursorMessage(HTCLIENT, WM_MOUSEMOVE));
  EXPECT_EQ(GetCursor(), cross);
  ASSERT_TRUE(attendee->UseCursor(77, &hot_spot));

  // A key frame forgets the presenter's cursors.
  SetCursor(cross);
  // A new key frame empties the cursor cache and drops the remote cursor.
  ShowFrame(100, 60);
  EXPECT_EQ(attendee->remote_cursor(), nullptr);
  EXPECT_EQ(attendee->cursor_cache().size(), 0u);
  EXPECT_FALSE(SetCursorMessage(HTCLIENT, WM_MOUSEMOVE));
  EXPECT_EQ(GetCursor(), cross);
}

}  // namespace
