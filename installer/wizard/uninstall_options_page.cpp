// The uninstall options page: partial or complete removal, each with its description.
#include "engine/install_settings.h"
#include "wizard/page_dialogs.h"
#include "wizard/wizard_ids.h"
#include "wizard/wizard_text.h"

namespace installer {
namespace {

// Used by both initialisation and radio clicks, so complete_removal and the description text
// always change together.
void ChooseRemoval(HWND page, bool complete) {
  install_settings().complete_removal = complete;
  set_control_text(page, kRemovalDescription,
                   complete ? kTextCompleteRemovalNote : kTextPartialRemovalNote);
}

// Each time the page is created, partial removal is checked and complete_removal is reset to
// false; the folder edit shows install_dir as it stands at that moment.
void OnInit(HWND page) {
  set_control_product_text(page, kUninstallText, kTextUninstallText);
  set_control_text(page, kUninstallFolderLabel, kTextUninstallFolderLabel);
  SetDlgItemTextA(page, kUninstallFolderEdit, install_settings().install_dir);
  set_control_text(page, kUninstallGroup, kTextDescription);
  set_control_text(page, kPartialRemovalRadio, kTextPartialRemoval);
  set_control_text(page, kCompleteRemovalRadio, kTextCompleteRemoval);
  CheckDlgButton(page, kPartialRemovalRadio, BST_CHECKED);
  ChooseRemoval(page, false);
}

}  // namespace

// Only BN_CLICKED from the two radios is handled; the confirmation for complete removal is asked
// by the frame when Next leaves this page.
INT_PTR CALLBACK UninstallOptionsPageProc(HWND page, UINT message, WPARAM wparam, LPARAM) {
  if (forward_cancel_to_frame(page, message, wparam)) return TRUE;
  switch (message) {
    case WM_INITDIALOG:
      OnInit(page);
      return FALSE;
    case WM_COMMAND:
      if (HIWORD(wparam) != BN_CLICKED) return FALSE;
      if (LOWORD(wparam) == kPartialRemovalRadio) ChooseRemoval(page, false);
      else if (LOWORD(wparam) == kCompleteRemovalRadio) ChooseRemoval(page, true);
      else return FALSE;
      return TRUE;
    default:
      return FALSE;
  }
}

}  // namespace installer
