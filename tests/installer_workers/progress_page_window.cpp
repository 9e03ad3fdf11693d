/*
 * Builds a real top-level window holding a static status line, a list box and a progress bar, and
 * gives their handles to the PageProgressReport under test. The getters read back by window
 * messages what that report put into the controls, decoding text from code page 936.
 */
#include "progress_page_window.h"

#include <commctrl.h>

#include "setup_fixture.h"

namespace workers_test {
namespace {

HWND make_window() {
  // Registers the progress bar class, so creating the bar child does not fail.
  INITCOMMONCONTROLSEX controls = {sizeof controls, ICC_PROGRESS_CLASS};
  InitCommonControlsEx(&controls);
  return CreateWindowA("STATIC", "", WS_OVERLAPPEDWINDOW, 0, 0, 400, 300, nullptr, nullptr,
                       GetModuleHandleA(nullptr), nullptr);
}

HWND child(HWND parent, const char* window_class, DWORD style, int y, int height) {
  return CreateWindowA(window_class, "", WS_CHILD | WS_VISIBLE | style, 0, y, 380, height, parent,
                       nullptr, GetModuleHandleA(nullptr), nullptr);
}

}  // namespace

// Members are made in the order the header declares them: the parent first, then the children,
// then the report that needs all four handles.
ProgressPageWindow::ProgressPageWindow()
    : window_(make_window()),
      status_(child(window_, "STATIC", 0, 0, 20)),
      list_(child(window_, "LISTBOX", WS_VSCROLL | LBS_NOINTEGRALHEIGHT, 50, 100)),
      bar_(child(window_, PROGRESS_CLASSA, 0, 25, 20)),
      report_(status_, list_, bar_, window_) {}

// Destroying the parent also destroys the three child controls.
ProgressPageWindow::~ProgressPageWindow() { DestroyWindow(window_); }

std::vector<std::wstring> ProgressPageWindow::lines() const {
  std::vector<std::wstring> out;
  const LRESULT count = SendMessageA(list_, LB_GETCOUNT, 0, 0);
  for (LRESULT i = 0; i < count; ++i) {
    // One byte more than the reported length leaves room for the terminator; the resize then trims
    // the string at the first NUL.
    std::string text(SendMessageA(list_, LB_GETTEXTLEN, i, 0) + 1, '\0');
    SendMessageA(list_, LB_GETTEXT, i, reinterpret_cast<LPARAM>(text.data()));
    text.resize(text.find('\0'));
    out.push_back(from_936(text));
  }
  return out;
}

std::wstring ProgressPageWindow::status() const {
  char text[400];
  GetWindowTextA(status_, text, sizeof text);
  return from_936(text);
}

int ProgressPageWindow::position() const {
  return static_cast<int>(SendMessageA(bar_, PBM_GETPOS, 0, 0));
}

int ProgressPageWindow::upper() const {
  // With FALSE, PBM_GETRANGE returns the upper limit of the range.
  return static_cast<int>(SendMessageA(bar_, PBM_GETRANGE, FALSE, 0));
}

int ProgressPageWindow::top_index() const {
  return static_cast<int>(SendMessageA(list_, LB_GETTOPINDEX, 0, 0));
}

}  // namespace workers_test

namespace workers_test {

bool ProgressPageWindow::line_in_view(int index) const {
  RECT line;
  RECT client;
  // LB_ERR means `index` is not a line of the list, so it counts as not in view.
  if (SendMessageA(list_, LB_GETITEMRECT, index, reinterpret_cast<LPARAM>(&line)) == LB_ERR) {
    return false;
  }
  GetClientRect(list_, &client);
  // A line that is only partly visible counts as out of view.
  return line.top >= client.top && line.bottom <= client.bottom;
}

}  // namespace workers_test
