// A client's first steps as presenter, in the order a new client takes them: its window in
// front, one capture, control granted, a replayed move.
#include <gtest/gtest.h>

#include <windows.h>

#include "presenter_side.h"
#include "remote/rc_command.h"
#include "test_window.h"

namespace {

using namespace panecast_test;

class ReplayedMoveTest : public PresenterSide {
 protected:
  ReplayedMoveTest() : PresenterSide("abc") {}
};

bool SawMoveAt(const TargetWindow& window, int x, int y) {
  for (const Seen& s : window.seen)
    if (s.message == WM_MOUSEMOVE && LOWORD(s.lparam) == x && HIWORD(s.lparam) == y) return true;
  return false;
}

// The pointer rests over another process's window (the desktop), so the capture reads the
// cursor of a thread that is not the client's. Reading it must not take the foreground from
// the client's window, and the move replayed next must reach the window under its point.
//
// The move is checked where it lands, not through GetCursorPos: while any low-level mouse
// hook is installed (the library's, or one of the client's own), Wine 8 holds an injected
// move for the hook and then moves only its own idea of the cursor, not the X pointer; from
// 100 ms after that change GetCursorPos reads the X pointer again, so the cursor seems to
// stay where it was. A program with nothing but its own low-level hook sees the same.
TEST_F(ReplayedMoveTest, FirstCaptureKeepsTheClientInFrontAndTheMoveReachesItsPoint) {
  TargetWindow client(50, 50, 400, 300);
  ASSERT_EQ(GetForegroundWindow(), client.hwnd());
  ASSERT_NE(WindowFromPoint(POINT{5, 5}), client.hwnd());

  uint8_t* packet = nullptr;
  uint32_t length = 0;
  ASSERT_TRUE(CapturePacket(&packet, &length));
  ASSERT_NE(packet, nullptr) << "the first capture is a key frame";
  EXPECT_EQ(GetForegroundWindow(), client.hwnd()) << "the capture took the foreground";

  ASSERT_NO_FATAL_FAILURE(GrantControl());
  // kind, message, x, y, data, id length, id: as the attendee sends it.
  const uint8_t move[] = {panecast::kRcMouseCommand, WM_MOUSEMOVE & 0xFF, WM_MOUSEMOVE >> 8,
                          350 & 0xFF, 350 >> 8, 300 & 0xFF, 300 >> 8, 0, 0, 3, 0, 'a', 'b', 'c'};
  dll.DispatchRCCommand(move, sizeof(move));
  EXPECT_TRUE(PumpMessagesUntil([&] { return SawMoveAt(client, 300, 250); }, 5000))
      << "no move reached the client's window at its point (300, 250)";
  EXPECT_EQ(GetForegroundWindow(), client.hwnd());
  ASSERT_TRUE(Grant(3));
}

}  // namespace
