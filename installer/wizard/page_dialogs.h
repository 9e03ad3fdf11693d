// The dialog routines of the nine pages and what the frame asks of them on entry.
#pragma once

#include <windows.h>

namespace installer {

INT_PTR CALLBACK WelcomePageProc(HWND page, UINT message, WPARAM wparam, LPARAM lparam);
INT_PTR CALLBACK LicensePageProc(HWND page, UINT message, WPARAM wparam, LPARAM lparam);
INT_PTR CALLBACK FolderPageProc(HWND page, UINT message, WPARAM wparam, LPARAM lparam);
INT_PTR CALLBACK MenuFolderPageProc(HWND page, UINT message, WPARAM wparam, LPARAM lparam);
INT_PTR CALLBACK TasksPageProc(HWND page, UINT message, WPARAM wparam, LPARAM lparam);
INT_PTR CALLBACK ReadyPageProc(HWND page, UINT message, WPARAM wparam, LPARAM lparam);
INT_PTR CALLBACK UninstallOptionsPageProc(HWND page, UINT message, WPARAM wparam,
                                          LPARAM lparam);
INT_PTR CALLBACK ProgressPageProc(HWND page, UINT message, WPARAM wparam, LPARAM lparam);
INT_PTR CALLBACK FinishPageProc(HWND page, UINT message, WPARAM wparam, LPARAM lparam);

// Enables the frame's Next exactly when the licence is accepted.
void refresh_license_page(HWND page);
// Reads the path edit into install_dir and enables Next exactly when it is valid.
void refresh_folder_page(HWND page);
// Rebuilds the summary from the current choices.
void refresh_ready_page(HWND page);

// Hands a page's Cancel (Escape in a multi-line edit closes the page's dialog) to the
// frame, where every Cancel is decided. True when `message` was such a Cancel.
bool forward_cancel_to_frame(HWND page, UINT message, WPARAM wparam);
// The frame's Next button, enabled or disabled by a page.
void enable_next(HWND page, bool enabled);

}  // namespace installer
