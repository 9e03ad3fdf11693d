// The ready page: a summary of the choices, rebuilt each time the page is shown.
#include "engine/install_settings.h"
#include "wizard/page_dialogs.h"
#include "wizard/ready_summary.h"
#include "wizard/wizard_ids.h"
#include "wizard/wizard_text.h"

namespace installer {

// Loads the six string-table pieces into local buffers and sets the summary control from the
// current install_settings(); entered afresh on every visit, so choices changed after going Back
// show up. When the summary does not fit kReadySummaryBytes, compose_ready_summary leaves it empty
// and the control is cleared.
void refresh_ready_page(HWND page) {
  char install_dir[kWizardTextBytes], menu_folder[kWizardTextBytes], tasks[kWizardTextBytes];
  char start_menu[kWizardTextBytes], desktop[kWizardTextBytes], quick_launch[kWizardTextBytes];
  load_text(kTextSummaryInstallDir, install_dir);
  load_text(kTextSummaryMenuFolder, menu_folder);
  load_text(kTextSummaryTasks, tasks);
  load_text(kTextSummaryStartMenu, start_menu);
  load_text(kTextSummaryDesktop, desktop);
  load_text(kTextSummaryQuickLaunch, quick_launch);
  const ReadySummaryTexts texts = {install_dir, menu_folder, tasks,
                                   start_menu,  desktop,     quick_launch};
  char summary[kReadySummaryBytes];
  compose_ready_summary(summary, sizeof summary, texts, install_settings());
  SetDlgItemTextA(page, kReadySummary, summary);
}

INT_PTR CALLBACK ReadyPageProc(HWND page, UINT message, WPARAM wparam, LPARAM) {
  if (forward_cancel_to_frame(page, message, wparam)) return TRUE;
  // Only the label is set at creation; the summary itself is filled on each entry by
  // refresh_ready_page.
  if (message != WM_INITDIALOG) return FALSE;
  set_control_text(page, kReadyLabel, kTextReadyLabel);
  return FALSE;
}

}  // namespace installer
