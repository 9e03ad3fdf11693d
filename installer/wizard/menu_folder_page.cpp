// The program-menu folder page: a name edit that follows, and is filled from, the list of
// existing Programs sub-folders.
#include <cstring>

#include "engine/install_settings.h"
#include "engine/package_reader.h"
#include "system/bounded_text.h"
#include "system/status_messages.h"
#include "wizard/page_dialogs.h"
#include "wizard/wizard_ids.h"
#include "wizard/wizard_text.h"

namespace installer {
namespace {

constexpr int kNameLimit = 40;  // characters the edit takes

// Set while the user types: the list then follows the name. Clear while the name is
// being filled from the list, so that picking an entry does not move the selection.
bool list_follows = false;

void FollowName(HWND page, const char* name) {
  const HWND list = GetDlgItem(page, kMenuFolderList);
  const LRESULT found = SendMessageA(list, LB_FINDSTRING, WPARAM(-1), reinterpret_cast<LPARAM>(name));
  SendMessageA(list, LB_SETCURSEL, found == LB_ERR ? WPARAM(-1) : WPARAM(found), 0);
  SendMessageA(list, LB_SETTOPINDEX, found == LB_ERR ? 0 : WPARAM(found), 0);
}

void OnNameChanged(HWND page) {
  InstallSettings& settings = install_settings();
  // Read more than the field holds: a name that does not fit is refused, not cut into
  // the name of another folder (two bytes per Chinese character).
  char typed[kNameLimit * 2 + 1];
  GetDlgItemTextA(page, kMenuFolderEdit, typed, sizeof typed);
  if (std::strlen(typed) >= sizeof settings.menu_folder) {
    show_message(page, kStatusMenuFolderTooLong);
    list_follows = false;
    SetDlgItemTextA(page, kMenuFolderEdit, settings.menu_folder);
    SendDlgItemMessageA(page, kMenuFolderEdit, EM_SETSEL, kNameLimit * 2, kNameLimit * 2);
    return;
  }
  JoinText(settings.menu_folder, typed);
  if (list_follows) FollowName(page, settings.menu_folder);
  list_follows = true;
}

void OnListPick(HWND page) {
  const HWND list = GetDlgItem(page, kMenuFolderList);
  const LRESULT picked = SendMessageA(list, LB_GETCURSEL, 0, 0);
  if (picked == LB_ERR) return;
  char name[kHeaderTextBytes];
  if (SendMessageA(list, LB_GETTEXTLEN, picked, 0) >= LRESULT(sizeof name)) return;
  SendMessageA(list, LB_GETTEXT, picked, reinterpret_cast<LPARAM>(name));
  JoinText(install_settings().menu_folder, name);
  list_follows = false;
  SetDlgItemTextA(page, kMenuFolderEdit, name);
}

void OnInit(HWND page) {
  list_follows = false;
  set_control_text(page, kMenuFolderLabel, kTextMenuFolderLabel);
  SendDlgItemMessageA(page, kMenuFolderEdit, EM_LIMITTEXT, kNameLimit, 0);
  SetDlgItemTextA(page, kMenuFolderEdit, install_settings().menu_folder);
  const HWND list = GetDlgItem(page, kMenuFolderList);
  for (const MenuFolderEntry* entry = programs_subfolders().first(); entry; entry = entry->next) {
    const LRESULT added = SendMessageA(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(entry->name));
    if (added == LB_ERR || added == LB_ERRSPACE) break;
  }
}

}  // namespace

INT_PTR CALLBACK MenuFolderPageProc(HWND page, UINT message, WPARAM wparam, LPARAM) {
  if (forward_cancel_to_frame(page, message, wparam)) return TRUE;
  switch (message) {
    case WM_INITDIALOG:
      OnInit(page);
      return FALSE;
    case WM_COMMAND:
      if (LOWORD(wparam) == kMenuFolderEdit) {
        if (HIWORD(wparam) == EN_CHANGE) OnNameChanged(page);
        if (HIWORD(wparam) == EN_MAXTEXT) show_message(page, kStatusMenuFolderTooLong);
        return TRUE;
      }
      if (LOWORD(wparam) == kMenuFolderList &&
          (HIWORD(wparam) == LBN_SELCHANGE || HIWORD(wparam) == LBN_DBLCLK)) {
        OnListPick(page);
        return TRUE;
      }
      return FALSE;
    default:
      return FALSE;
  }
}

}  // namespace installer
