// The annotation overlay through panecast.dll: the tool window and its pictures, the
// full-screen overlay and its highlighter strokes on the real screen, and every way of
// closing them. The tests run in bin/client_files, where the build puts the "annotate\"
// folder as it ships beside the client.
#include <gtest/gtest.h>

#include <windows.h>

#include <string>

#include "input_marker.h"
#include "panecast_binding.h"
#include "screen_probe.h"
#include "test_window.h"

namespace {

using namespace panecast_test;

constexpr int kAnnotateButton = 0x1E08;
constexpr int kCloseButton = 0x1E00;
// Colours of the shipped pictures (scripts/make-annotate-resources.py).
const COLORREF kButtonFace = RGB(244, 246, 250);
const COLORREF kButtonFacePressed = RGB(196, 204, 216);
const COLORREF kToolPanel = RGB(222, 226, 232);
const COLORREF kWhite = RGB(255, 255, 255);
const COLORREF kBlack = RGB(0, 0, 0);
const COLORREF kGreen = RGB(0, 255, 0);

std::wstring ClassOf(HWND w) {
  wchar_t name[64] = {};
  GetClassNameW(w, name, 64);
  return name;
}

bool ClassRegistered(const wchar_t* name) {
  WNDCLASSW info;
  return GetClassInfoW(GetModuleHandleW(nullptr), name, &info) != 0;
}

// On Windows without desktop composition a window that never paints leaves the screen's
// pixels in place, so the overlay shows what lies beneath it and the mask pen works on
// those pixels. Wine gives every top-level window a surface of its own that starts black
// and shows that surface (on its screen DC and on the X screen alike), so there the
// overlay hides the screen behind black. So that the strokes meet known pixels on either
// system, the test then puts the white and black fields onto the overlay itself, where
// Windows would show them.
void ShowFieldsOnOverlay(HWND overlay, const TestWindow& white, const TestWindow& black) {
  ::testing::Test::RecordProperty("overlay_start", "black, not the screen beneath");
  HDC dc = GetDC(overlay);
  for (const TestWindow* field : {&white, &black}) {
    RECT r = WindowRect(field->hwnd());
    MapWindowPoints(nullptr, overlay, reinterpret_cast<POINT*>(&r), 2);
    int brush = field == &white ? WHITE_BRUSH : BLACK_BRUSH;
    FillRect(dc, &r, static_cast<HBRUSH>(GetStockObject(brush)));
  }
  ReleaseDC(overlay, dc);
  PumpMessages(60);
  ASSERT_EQ(ScreenPixel(200, 350), kWhite);
}

class AnnotateTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dll.Load()) << dll.missing;
    GetCurrentDirectoryW(MAX_PATH, test_folder);
    ASSERT_TRUE(SetCurrentDirectoryW(L"client_files"));
    width = GetSystemMetrics(SM_CXSCREEN);
    height = GetSystemMetrics(SM_CYSCREEN);
  }
  // SetUp may have stopped before the library was loaded or the folder changed.
  void TearDown() override {
    if (dll.CloseAnnotate) {
      dll.CloseAnnotate();
      PumpMessages(50);
    }
    if (test_folder[0]) SetCurrentDirectoryW(test_folder);
    dll.Unload();
  }

  HWND Show() {
    HWND tool = dll.ShowAnnotate();
    PumpMessages(150);
    return tool;
  }
  // The annotate button's centre on the screen.
  POINT AnnotateButtonCentre() const { return {width - 80 + 4 + 13, 50 + 12 + 13}; }
  HWND OpenOverlay() {
    POINT b = AnnotateButtonCentre();
    Click(b.x, b.y);
    PumpMessages(150);
    return FindWindowW(L"AnnotateWnd", nullptr);
  }

  PanecastDll dll;
  wchar_t test_folder[MAX_PATH] = {};
  int width = 0, height = 0;
};

TEST_F(AnnotateTest, ToolWindowSitsNearTheTopRightWithItsPictureButtons) {
  HWND tool = Show();
  ASSERT_NE(tool, nullptr);
  EXPECT_EQ(ClassOf(tool), L"AnnotateButton");
  EXPECT_TRUE(IsWindowVisible(tool));
  EXPECT_TRUE(GetWindowLongW(tool, GWL_EXSTYLE) & WS_EX_TOPMOST);
  ExpectRect(WindowRect(tool), width - 80, 50, width - 45, 92);
  HWND owner = GetWindow(tool, GW_OWNER);
  EXPECT_EQ(ClassOf(owner), L"HidenParent");
  EXPECT_FALSE(IsWindowVisible(owner));
  EXPECT_EQ(SendMessageW(tool, WM_NCHITTEST, 0, MAKELPARAM(width - 78, 80)), HTCAPTION);

  struct Button {
    int id;
    int left, top, size;
  };
  for (const Button& b : {Button{kAnnotateButton, 4, 12, 27}, Button{kCloseButton, 25, 2, 8}}) {
    HWND button = GetDlgItem(tool, b.id);
    ASSERT_NE(button, nullptr) << b.id;
    EXPECT_EQ(ClassOf(button), L"Button");
    EXPECT_EQ(GetWindowLongW(button, GWL_STYLE) & BS_TYPEMASK, BS_OWNERDRAW);
    ExpectRect(WindowRect(button), width - 80 + b.left, 50 + b.top, width - 80 + b.left + b.size,
               50 + b.top + b.size);
  }
  // The pictures are on the screen: panel, annotate button face, close button's cross.
  EXPECT_EQ(ScreenPixel(width - 79, 70), kToolPanel);
  EXPECT_EQ(ScreenPixel(width - 80 + 4 + 2, 50 + 12 + 2), kButtonFace);
  EXPECT_EQ(ScreenPixel(width - 80 + 25 + 1, 50 + 2 + 1), kButtonFace);

  EXPECT_EQ(dll.ShowAnnotate(), tool) << "a second call creates nothing";
}

// Over white a stroke leaves only green; over black it leaves black. A click without
// movement draws nothing.
TEST_F(AnnotateTest, StrokesHighlightWhatLiesBeneath) {
  TestWindow white(100, 300, 200, 100, kWhite);
  TestWindow black(300, 300, 200, 100, kBlack);
  HWND tool = Show();
  ASSERT_NE(tool, nullptr);

  // The annotate button shows its pressed picture while held.
  POINT b = AnnotateButtonCentre();
  MoveMouse(b.x, b.y);
  MouseButton(MOUSEEVENTF_LEFTDOWN);
  PumpMessages(60);
  EXPECT_EQ(ScreenPixel(width - 80 + 4 + 2, 50 + 12 + 2), kButtonFacePressed);
  MouseButton(MOUSEEVENTF_LEFTUP);
  PumpMessages(150);
  HWND overlay = FindWindowW(L"AnnotateWnd", nullptr);
  ASSERT_NE(overlay, nullptr);
  EXPECT_TRUE(IsWindowVisible(overlay));
  EXPECT_FALSE(IsWindowVisible(tool)) << "the tool hides while drawing";
  ExpectRect(WindowRect(overlay), 0, 0, width, height);
  LONG ex = GetWindowLongW(overlay, GWL_EXSTYLE);
  EXPECT_TRUE(ex & WS_EX_TRANSPARENT);
  EXPECT_TRUE(ex & WS_EX_TOPMOST);
  EXPECT_EQ(GetWindow(overlay, GW_OWNER), GetWindow(tool, GW_OWNER));
  EXPECT_NE(GetClassLongPtrW(overlay, GCLP_HCURSOR), 0) << "the pen cursor from annotate\\ant.cur";
  if (ScreenPixel(200, 350) != kWhite) ShowFieldsOnOverlay(overlay, white, black);

  Click(150, 320);
  // Once a marker sent after the click has come through, the overlay has had the click.
  ASSERT_TRUE(AwaitInputMarker());
  GdiFlush();
  for (int dx = -4; dx <= 4; ++dx)
    EXPECT_EQ(ScreenPixel(150 + dx, 320), kWhite) << "a click alone draws nothing";

  MoveMouse(120, 350);
  MouseButton(MOUSEEVENTF_LEFTDOWN);
  for (int x = 140; x <= 480; x += 20) MoveMouse(x, 350);
  MouseButton(MOUSEEVENTF_LEFTUP);
  MoveMouse(480, 380);  // moving with the button up draws nothing
  PumpMessages(100);

  for (int x = 125; x <= 290; x += 5) EXPECT_EQ(ScreenPixel(x, 350), kGreen) << "x " << x;
  for (int x = 310; x <= 475; x += 5) EXPECT_EQ(ScreenPixel(x, 350), kBlack) << "x " << x;
  EXPECT_EQ(ScreenPixel(200, 348), kGreen) << "the pen is 6 pixels wide";
  EXPECT_EQ(ScreenPixel(200, 352), kGreen);
  EXPECT_EQ(ScreenPixel(200, 343), kWhite);
  EXPECT_EQ(ScreenPixel(200, 357), kWhite);
  EXPECT_EQ(ScreenPixel(480, 370), kBlack) << "no stroke after the release";

  // Releasing the right button closes the overlay and brings the tool back.
  MouseButton(MOUSEEVENTF_RIGHTDOWN);
  MouseButton(MOUSEEVENTF_RIGHTUP);
  PumpMessages(100);
  EXPECT_FALSE(IsWindow(overlay));
  EXPECT_TRUE(IsWindowVisible(tool));
}

TEST_F(AnnotateTest, AnyKeyClosesTheOverlayAndEscOrCloseButtonTheTool) {
  HWND tool = Show();
  ASSERT_NE(tool, nullptr);
  HWND overlay = OpenOverlay();
  ASSERT_NE(overlay, nullptr);
  PressKey('A');
  EXPECT_FALSE(IsWindow(overlay));
  EXPECT_TRUE(IsWindowVisible(tool));

  SetForegroundWindow(tool);
  PressKey(VK_ESCAPE);
  EXPECT_FALSE(IsWindow(tool)) << "Esc closes the tool";
  EXPECT_TRUE(ClassRegistered(L"AnnotateButton")) << "classes stay until CloseAnnotate";

  tool = Show();
  ASSERT_TRUE(IsWindow(tool));
  ExpectRect(WindowRect(tool), width - 80, 50, width - 45, 92);
  Click(width - 80 + 25 + 4, 50 + 2 + 4);
  PumpMessages(100);
  EXPECT_FALSE(IsWindow(tool)) << "the close button closes the tool";
}

TEST_F(AnnotateTest, CloseAnnotateRemovesEverything) {
  dll.CloseAnnotate();  // before any ShowAnnotate: nothing to do
  EXPECT_FALSE(ClassRegistered(L"AnnotateWnd"));

  HWND tool = Show();
  ASSERT_NE(tool, nullptr);
  HWND owner = GetWindow(tool, GW_OWNER);
  HWND overlay = OpenOverlay();
  ASSERT_NE(overlay, nullptr);
  dll.CloseAnnotate();
  PumpMessages(60);
  EXPECT_FALSE(IsWindow(overlay));
  EXPECT_FALSE(IsWindow(tool));
  EXPECT_FALSE(IsWindow(owner));
  for (const wchar_t* name : {L"AnnotateButton", L"HidenParent", L"AnnotateWnd"})
    EXPECT_FALSE(ClassRegistered(name)) << name;
}

// Without the picture and cursor files the windows still work, just without pictures.
TEST_F(AnnotateTest, MissingPicturesLeaveBlankButtonsAndNoPenCursor) {
  ASSERT_TRUE(SetCurrentDirectoryW(test_folder));
  ASSERT_EQ(GetFileAttributesW(L"annotate"), INVALID_FILE_ATTRIBUTES);
  HWND tool = Show();
  ASSERT_NE(tool, nullptr);
  EXPECT_NE(ScreenPixel(width - 80 + 4 + 2, 50 + 12 + 2), kButtonFace);
  EXPECT_NE(ScreenPixel(width - 79, 70), kToolPanel);
  HWND overlay = OpenOverlay();
  ASSERT_NE(overlay, nullptr);
  EXPECT_EQ(GetClassLongPtrW(overlay, GCLP_HCURSOR), 0) << "no cursor file, no cursor of its own";
  MouseButton(MOUSEEVENTF_RIGHTDOWN);
  MouseButton(MOUSEEVENTF_RIGHTUP);
  EXPECT_FALSE(IsWindow(overlay));
  EXPECT_TRUE(IsWindowVisible(tool));
}

}  // namespace
