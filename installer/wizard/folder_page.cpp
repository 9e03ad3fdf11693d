// The install-folder page: the path edit, the browse dialog and the space lines.
#include <shlobj.h>

#include <cstring>

#include "engine/install_settings.h"
#include "engine/path_text.h"
#include "system/bounded_text.h"
#include "system/disk_space.h"
#include "system/install_path_check.h"
#include "system/install_path_rules.h"
#include "system/status_messages.h"
#include "wizard/page_dialogs.h"
#include "wizard/wizard_ids.h"
#include "wizard/wizard_text.h"

namespace installer {
namespace {

// Longest folder the browse dialog may return: room for "\" and a file name below it.
constexpr size_t kBrowsedPathLimit = 257;

// The edit holds up to kInstallPathLimit characters, each up to two bytes in code page
// 936: read it whole, so that a long path is refused rather than cut to another folder.
constexpr size_t kEditBytes = kInstallPathLimit * 2 + 1;

// Set while the page fills its own edit at creation: the entry check follows.
bool filling_edit = false;

void OnPathChanged(HWND page) {
  char typed[kEditBytes];
  GetDlgItemTextA(page, kFolderEdit, typed, sizeof typed);
  InstallSettings& settings = install_settings();
  // A path too long for install_dir is refused below; install_dir keeps no cut copy.
  if (!JoinText(settings.install_dir, typed)) settings.install_dir[0] = '\0';
  enable_next(page, validate_install_path(page, typed));
}

int CALLBACK BrowseCallback(HWND dialog, UINT message, LPARAM lparam, LPARAM start_folder) {
  if (message == BFFM_INITIALIZED) {
    SendMessageA(dialog, BFFM_SETSELECTIONA, TRUE, start_folder);
  } else if (message == BFFM_SELCHANGED) {
    char path[MAX_PATH];
    const bool usable = SHGetPathFromIDListA(reinterpret_cast<LPCITEMIDLIST>(lparam), path) &&
                        std::strlen(path) <= kBrowsedPathLimit;
    SendMessageA(dialog, BFFM_ENABLEOK, 0, usable);
  }
  return 0;
}

void Browse(HWND page) {
  char start[kEditBytes];
  GetDlgItemTextA(page, kFolderEdit, start, sizeof start);
  char title[kWizardTextBytes];
  load_product_text(kTextBrowseTitle, title);
  char display_name[MAX_PATH];
  BROWSEINFOA browse = {};
  browse.hwndOwner = page;
  browse.pszDisplayName = display_name;
  browse.lpszTitle = title;
  browse.ulFlags = BIF_RETURNONLYFSDIRS | BIF_NEWDIALOGSTYLE;
  browse.lpfn = BrowseCallback;
  browse.lParam = reinterpret_cast<LPARAM>(start);
  // The new dialog style needs OLE on this thread.
  const bool ole = SUCCEEDED(OleInitialize(nullptr));
  LPITEMIDLIST chosen = SHBrowseForFolderA(&browse);
  char path[MAX_PATH];
  const bool picked = chosen && SHGetPathFromIDListA(chosen, path) &&
                      std::strlen(path) <= kBrowsedPathLimit;
  if (chosen) CoTaskMemFree(chosen);
  if (ole) OleUninitialize();
  // Either way the edit is set, and its change handling checks the result.
  SetDlgItemTextA(page, kFolderEdit, picked ? path : install_settings().install_dir);
}

void OnInit(HWND page) {
  set_control_product_text(page, kFolderText, kTextFolderText);
  set_control_text(page, kFolderGroup, kTextFolderGroup);
  set_control_text(page, kBrowseButton, kTextBrowse);
  SendDlgItemMessageA(page, kFolderEdit, EM_LIMITTEXT, kInstallPathLimit, 0);
  filling_edit = true;
  SetDlgItemTextA(page, kFolderEdit, install_settings().install_dir);
  filling_edit = false;
  DiskSpaceTexts& texts = disk_space_texts();
  format_size(texts.required, install_settings().required_space);
  char pattern[kWizardTextBytes];
  char line[kWizardTextBytes];
  load_text(kTextRequiredSpace, pattern);
  format_one_text(line, pattern, texts.required);
  SetDlgItemTextA(page, kRequiredSpaceLine, line);
}

}  // namespace

void refresh_folder_page(HWND page) { OnPathChanged(page); }

INT_PTR CALLBACK FolderPageProc(HWND page, UINT message, WPARAM wparam, LPARAM) {
  if (forward_cancel_to_frame(page, message, wparam)) return TRUE;
  switch (message) {
    case WM_INITDIALOG:
      OnInit(page);
      return FALSE;
    case WM_COMMAND:
      if (LOWORD(wparam) == kFolderEdit) {
        if (HIWORD(wparam) == EN_CHANGE && !filling_edit) OnPathChanged(page);
        if (HIWORD(wparam) == EN_MAXTEXT) show_message(page, kStatusInstallPathTooLong);
        return TRUE;
      }
      if (LOWORD(wparam) == kBrowseButton && HIWORD(wparam) == BN_CLICKED) {
        Browse(page);
        return TRUE;
      }
      return FALSE;
    default:
      return FALSE;
  }
}

}  // namespace installer
