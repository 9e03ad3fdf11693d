// Holds the Wine desktop for a whole test or demo session, as a logged-in user's shell does
// on Windows. Without a program that keeps a window on the desktop, Wine closes the
// desktop one second after the last windowed program ends and starts it again for the
// next one; every windowed test then pays for a new desktop process, and a program that
// starts while the old one is closing can wait on it. The window is never shown. The
// session's teardown ends this program with the rest of the session.
//   session_keeper [READY_FILE]
// READY_FILE is created once the window, and so the desktop, exists: until then the next
// windowed program could start the desktop process itself, which would inherit that
// program's output handles and hold them for the whole session.
#include <windows.h>

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR command_line, int) {
  const HWND window = CreateWindowExA(0, "STATIC", "panecast session keeper", WS_POPUP, 0, 0,
                                      1, 1, nullptr, nullptr, instance, nullptr);
  if (!window) return 1;
  if (command_line && command_line[0]) {
    const HANDLE ready = CreateFileA(command_line, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                     FILE_ATTRIBUTE_NORMAL, nullptr);
    if (ready != INVALID_HANDLE_VALUE) CloseHandle(ready);
  }
  MSG message;
  while (GetMessageA(&message, nullptr, 0, 0) > 0) DispatchMessageA(&message);
  return 0;
}
