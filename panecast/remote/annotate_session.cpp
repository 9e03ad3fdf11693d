#include "remote/annotate_session.h"

namespace panecast {

namespace {

constexpr wchar_t kOverlayCursorFile[] = L"annotate\\ant.cur";

HCURSOR Arrow() { return LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_ARROW)); }

// The classes belong to the process (module handle 0), as the windows do.
bool Register(const wchar_t* name, UINT style, WNDPROC procedure, HCURSOR cursor) {
  WNDCLASSW wc = {};
  wc.style = style;
  wc.lpfnWndProc = procedure;
  wc.hCursor = cursor;
  wc.lpszClassName = name;
  return RegisterClassW(&wc) != 0;
}

void Unregister(bool* registered, const wchar_t* name) {
  if (*registered) UnregisterClassW(name, nullptr);
  *registered = false;
}

void Destroy(HWND* window) {
  if (*window) DestroyWindow(*window);
  *window = nullptr;
}

}  // namespace

AnnotateSession& Annotate() {
  static AnnotateSession session;
  return session;
}

void RegisterAnnotateClasses() {
  AnnotateSession& s = Annotate();
  if (!s.tool_class) s.tool_class = Register(kAnnotateToolClass, 0, AnnotateToolProc, Arrow());
  if (!s.owner_class) s.owner_class = Register(kAnnotateOwnerClass, 0, DefWindowProcW, Arrow());
  if (!s.overlay_class) {
    // A missing cursor file leaves the overlay with no cursor of its own.
    s.overlay_cursor.reset(LoadCursorFromFileW(kOverlayCursorFile));
    s.overlay_class = Register(kAnnotateOverlayClass, CS_HREDRAW | CS_VREDRAW, AnnotateOverlayProc,
                               s.overlay_cursor.get());
    if (!s.overlay_class) s.overlay_cursor.reset();
  }
}

HWND AnnotateOwner() {
  AnnotateSession& s = Annotate();
  if (!s.owner)
    s.owner = CreateWindowExW(0, kAnnotateOwnerClass, L"", WS_POPUP, 0, 0, 0, 0, nullptr, nullptr,
                              nullptr, nullptr);
  return s.owner;
}

void CloseAnnotateSession() {
  AnnotateSession& s = Annotate();
  // The tool first: it takes the overlay with it without being shown again.
  Destroy(&s.tool);
  Destroy(&s.overlay);
  Destroy(&s.owner);
  Unregister(&s.tool_class, kAnnotateToolClass);
  Unregister(&s.owner_class, kAnnotateOwnerClass);
  Unregister(&s.overlay_class, kAnnotateOverlayClass);
  s.overlay_cursor.reset();
}

}  // namespace panecast
