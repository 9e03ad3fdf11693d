// The additional-tasks page: which icon groups to create, and the meeting server address
// when this build asks for it.
#include "engine/install_settings.h"
#include "engine/stub_config.h"
#include "wizard/page_dialogs.h"
#include "wizard/wizard_ids.h"
#include "wizard/wizard_text.h"

namespace installer {
namespace {

struct IconChoice {
  int check_box;
  unsigned text;
  bool InstallSettings::*flag;
};

constexpr IconChoice kIconChoices[] = {
    {kStartMenuIconCheck, kTextStartMenuIcon, &InstallSettings::want_start_menu_icon},
    {kDesktopIconCheck, kTextDesktopIcon, &InstallSettings::want_desktop_icon},
    {kQuickLaunchIconCheck, kTextQuickLaunchIcon, &InstallSettings::want_quick_launch_icon},
};

void OnInit(HWND page) {
  set_control_product_text(page, kTasksText, kTextTasksText);
  set_control_text(page, kTasksGroup, kTextTasksGroup);
  const InstallSettings& settings = install_settings();
  // A group the package has no shortcuts for starts unchosen and cannot be chosen.
  for (const IconChoice& choice : kIconChoices) {
    set_control_text(page, choice.check_box, choice.text);
    const bool offered = settings.*choice.flag;
    CheckDlgButton(page, choice.check_box, offered ? BST_CHECKED : BST_UNCHECKED);
    EnableWindow(GetDlgItem(page, choice.check_box), offered);
  }
  // One byte of server_address is its terminator.
  SendDlgItemMessageA(page, kAddressEdit, EM_LIMITTEXT, kServerAddressBytes - 1, 0);
  if (stub_config.show_server_page) {
    set_control_text(page, kAddressLabel, kTextAddressLabel);
  } else {
    ShowWindow(GetDlgItem(page, kAddressLabel), SW_HIDE);
    ShowWindow(GetDlgItem(page, kAddressField), SW_HIDE);
    ShowWindow(GetDlgItem(page, kAddressEdit), SW_HIDE);
  }
}

}  // namespace

INT_PTR CALLBACK TasksPageProc(HWND page, UINT message, WPARAM wparam, LPARAM) {
  if (forward_cancel_to_frame(page, message, wparam)) return TRUE;
  switch (message) {
    case WM_INITDIALOG:
      OnInit(page);
      return FALSE;
    case WM_COMMAND:
      if (HIWORD(wparam) != BN_CLICKED) return FALSE;
      for (const IconChoice& choice : kIconChoices) {
        if (LOWORD(wparam) != choice.check_box) continue;
        // The box's own state, not a toggle of the flag: the two cannot drift apart.
        install_settings().*choice.flag = IsDlgButtonChecked(page, choice.check_box) == BST_CHECKED;
        return TRUE;
      }
      return FALSE;
    default:
      return FALSE;
  }
}

}  // namespace installer
