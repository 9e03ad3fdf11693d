// The progress page: the worker's status line, bar and details list. The worker itself
// is started by the frame when the page is entered.
#include "wizard/page_dialogs.h"
#include "wizard/wizard_ids.h"
#include "wizard/wizard_text.h"

namespace installer {
namespace {

void OnInit(HWND page) {
  set_control_text(page, kDetailsButton, kTextShowDetails);
  // A little air between the detail lines.
  const HWND list = GetDlgItem(page, kDetailsList);
  const LRESULT height = SendMessageA(list, LB_GETITEMHEIGHT, 0, 0);
  if (height != LB_ERR) SendMessageA(list, LB_SETITEMHEIGHT, 0, height + 2);
}

void ShowDetails(HWND page) {
  ShowWindow(GetDlgItem(page, kDetailsButton), SW_HIDE);
  ShowWindow(GetDlgItem(page, kDetailsList), SW_SHOW);
}

}  // namespace

INT_PTR CALLBACK ProgressPageProc(HWND page, UINT message, WPARAM wparam, LPARAM) {
  if (forward_cancel_to_frame(page, message, wparam)) return TRUE;
  switch (message) {
    case WM_INITDIALOG:
      OnInit(page);
      return FALSE;
    case WM_COMMAND:
      if (LOWORD(wparam) != kDetailsButton || HIWORD(wparam) != BN_CLICKED) return FALSE;
      ShowDetails(page);
      return TRUE;
    default:
      return FALSE;
  }
}

}  // namespace installer
