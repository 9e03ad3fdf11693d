// The attendee through panecast.dll, as a client drives it: attaching to the client's
// window, moving to another one, letting go on WM_CLOSE and on destruction.
#include <gtest/gtest.h>

#include <windows.h>

#include "client_window.h"
#include "panecast_binding.h"

namespace {

using attendee_test::ClientWindow;

// The colour the attendee paints on its window while there is no frame; kClientWhite is what the
// client window's white class brush paints on its own.
constexpr COLORREF kNoFrameFill = 0xA56E3A;
constexpr COLORREF kClientWhite = RGB(255, 255, 255);

// Every pixel of the window's client area is `colour`.
::testing::AssertionResult ShowsOnly(ClientWindow& window, COLORREF colour) {
  // Capture returns the client area row by row, so index i is pixel (i % width, i / width): in a
  // 160-wide window, i = 325 is reported as pixel 5,2.
  std::vector<COLORREF> pixels = window.Capture();
  for (size_t i = 0; i < pixels.size(); ++i)
    if (pixels[i] != colour)
      return ::testing::AssertionFailure()
             << "pixel " << i % window.ClientSize().cx << "," << i / window.ClientSize().cx
             << " is 0x" << std::hex << pixels[i] << ", expected 0x" << colour;
  return ::testing::AssertionSuccess();
}

// Any procedure other than the one the window was created with counts as subclassed, whoever
// installed it.
bool Subclassed(const ClientWindow& window) {
  return reinterpret_cast<WNDPROC>(GetWindowLongPtrW(window.hwnd(), GWLP_WNDPROC)) !=
         window.own_procedure();
}

// SetUp fails the test at once when an export is missing; TearDown calls DestroyAttendee only if
// that export was resolved, and always unloads the DLL.
class AttendeeAttachTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dll.Load()) << "missing exports: " << dll.missing;
    attendee = dll.InitializeAttendee();
    ASSERT_NE(attendee, nullptr);
  }
  void TearDown() override {
    if (dll.DestroyAttendee) dll.DestroyAttendee();
    dll.Unload();
  }
  PanecastDll dll;
  void* attendee = nullptr;
};

TEST_F(AttendeeAttachTest, WindowShowsTheFillUntilTheFirstKeyFrame) {
  ClientWindow window(20, 20, 160, 120);
  ASSERT_TRUE(ShowsOnly(window, kClientWhite));
  dll.SetDisplayWnd(window.hwnd());
  EXPECT_TRUE(Subclassed(window));
  // The attendee marks the window with the "AttendeeObj" property, whose value is the pointer
  // InitializeAttendee returned.
  EXPECT_EQ(GetPropW(window.hwnd(), L"AttendeeObj"), attendee);
  EXPECT_TRUE(ShowsOnly(window, kNoFrameFill));
  // Messages still reach the client's own procedure.
  window.ClearReceived();
  // The message goes through the attendee's procedure; a count of 1 in the client's own record
  // shows that it was passed on.
  SendMessageW(window.hwnd(), WM_MOUSEMOVE, 0, MAKELPARAM(5, 5));
  EXPECT_EQ(window.Received(WM_MOUSEMOVE), 1);
}

TEST_F(AttendeeAttachTest, MovingToASecondWindowGivesTheFirstOneBack) {
  ClientWindow first(20, 20, 120, 90);
  ClientWindow second(200, 20, 120, 90);
  dll.SetDisplayWnd(first.hwnd());
  ASSERT_TRUE(ShowsOnly(first, kNoFrameFill));

  dll.SetDisplayWnd(second.hwnd());
  EXPECT_FALSE(Subclassed(first));
  EXPECT_EQ(GetPropW(first.hwnd(), L"AttendeeObj"), nullptr);
  // The client never painted the fill itself, so white here means detaching made the window
  // repaint.
  EXPECT_TRUE(ShowsOnly(first, kClientWhite)) << "the first window repaints itself";
  EXPECT_TRUE(Subclassed(second));
  EXPECT_EQ(GetPropW(second.hwnd(), L"AttendeeObj"), attendee);
  EXPECT_TRUE(ShowsOnly(second, kNoFrameFill));

  // A null window detaches from the second one as well.
  dll.SetDisplayWnd(nullptr);
  EXPECT_FALSE(Subclassed(second));
  EXPECT_TRUE(ShowsOnly(second, kClientWhite));
}

TEST_F(AttendeeAttachTest, CloseDetachesAndTheClientStillDecides) {
  ClientWindow window(20, 20, 120, 90);
  dll.SetDisplayWnd(window.hwnd());
  ASSERT_TRUE(Subclassed(window));
  window.ClearReceived();
  // ClientWindow's procedure returns 0 for WM_CLOSE without calling DefWindowProc, so the window
  // must still exist afterwards.
  SendMessageW(window.hwnd(), WM_CLOSE, 0, 0);
  EXPECT_FALSE(Subclassed(window));
  EXPECT_EQ(GetPropW(window.hwnd(), L"AttendeeObj"), nullptr);
  EXPECT_EQ(window.Received(WM_CLOSE), 1) << "the client's procedure sees its WM_CLOSE";
  EXPECT_TRUE(IsWindow(window.hwnd())) << "this client keeps its window open";

  // The attendee lives on and can be attached again.
  uint8_t state = 0;
  EXPECT_TRUE(dll.GetRemoteControlStatus(&state, nullptr, nullptr));
  // 3 is the state that display_window_test.cpp names RC_IDLE.
  EXPECT_EQ(state, 3);
  dll.SetDisplayWnd(window.hwnd());
  EXPECT_TRUE(Subclassed(window));
  EXPECT_TRUE(ShowsOnly(window, kNoFrameFill));
}

TEST_F(AttendeeAttachTest, DestroyingTheAttendeeGivesTheWindowBack) {
  ClientWindow window(20, 20, 120, 90);
  dll.SetDisplayWnd(window.hwnd());
  ASSERT_TRUE(ShowsOnly(window, kNoFrameFill));
  dll.DestroyAttendee();
  EXPECT_FALSE(Subclassed(window));
  EXPECT_EQ(GetPropW(window.hwnd(), L"AttendeeObj"), nullptr);
  EXPECT_TRUE(ShowsOnly(window, kClientWhite));
  // Replacing the attendee does the same for the window of the one it replaces.
  ASSERT_NE(dll.InitializeAttendee(), nullptr);
  dll.SetDisplayWnd(window.hwnd());
  ASSERT_TRUE(Subclassed(window));
  // A second InitializeAttendee while one exists must detach the window of the one it replaces.
  ASSERT_NE(dll.InitializeAttendee(), nullptr);
  EXPECT_FALSE(Subclassed(window));
}

}  // namespace
