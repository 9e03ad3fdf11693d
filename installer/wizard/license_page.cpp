// The licence page: the agreement text and the accept / decline choice.
#include <cstring>

#include "engine/install_settings.h"
#include "wizard/page_dialogs.h"
#include "wizard/wizard_ids.h"
#include "wizard/wizard_text.h"

namespace installer {

void refresh_license_page(HWND page) {
  enable_next(page, IsDlgButtonChecked(page, kLicenseAccept) == BST_CHECKED);
}

INT_PTR CALLBACK LicensePageProc(HWND page, UINT message, WPARAM wparam, LPARAM) {
  if (forward_cancel_to_frame(page, message, wparam)) return TRUE;
  switch (message) {
    case WM_INITDIALOG: {
      set_control_text(page, kLicenseLabel, kTextLicenseLabel);
      set_control_text(page, kLicenseAccept, kTextLicenseAccept);
      set_control_text(page, kLicenseDecline, kTextLicenseDecline);
      const InstallSettings& settings = install_settings();
      // The text field is terminated within its size by the package reader; bound it anyway.
      char text[kLicenseTextBytes];
      const size_t length = strnlen(settings.license_text, sizeof text - 1);
      std::memcpy(text, settings.license_text, length);
      text[length] = '\0';
      SetDlgItemTextA(page, kLicenseEdit, text);
      CheckDlgButton(page, kLicenseDecline, BST_CHECKED);
      return FALSE;
    }
    case WM_COMMAND:
      if (HIWORD(wparam) == BN_CLICKED &&
          (LOWORD(wparam) == kLicenseAccept || LOWORD(wparam) == kLicenseDecline)) {
        refresh_license_page(page);
        return TRUE;
      }
      return FALSE;
    default:
      return FALSE;
  }
}

}  // namespace installer
