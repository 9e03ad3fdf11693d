// Turning a StatusCode into output: a message box over one of the setup program's
// windows (show_message), or a WM_COPYDATA record sent to the window of the program
// that drives a silent installation (post_status). Texts come from the string table.
#pragma once

#include <windows.h>

#include "system/status_code.h"

namespace installer {

// Shows the code's message box owned by `owner` (may be null) and returns the button
// pressed (IDOK ... IDNO), or 0 for a code that has no message box. Codes whose text
// takes a "%s" get `argument` there (an empty text when it is null); the quit
// question is filled with the running package's product name and version.
int show_message(HWND owner, StatusCode code);
int show_message(HWND owner, const char* argument, StatusCode code);

// Sends the code's text to `receiver` as WM_COPYDATA (wParam 0, dwData = code,
// cbData = text length + 1, lpData = the NUL-terminated code page 936 text) and
// returns once the receiver has handled it. A code with no status text sends nothing.
void post_status(HWND receiver, StatusCode code);
void post_status(HWND receiver, const char* argument, StatusCode code);

}  // namespace installer
