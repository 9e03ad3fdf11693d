// What happens each time a page comes on show: the frame's buttons and brand label, the
// header texts, the focus, and the page's own refresh.
#include "engine/install_settings.h"
#include "wizard/page_dialogs.h"
#include "wizard/wizard_frame_state.h"
#include "wizard/wizard_header.h"
#include "wizard/wizard_ids.h"
#include "wizard/wizard_text.h"

namespace installer {
namespace {

// How a page treats the brand label: kKeep leaves it as the previous page set it, so the ready
// page entered from the tasks page keeps it shown, while the welcome and finish pages always hide
// it.
enum class Brand { kHide, kShow, kKeep };

// The four values are handed unchanged to set_header_texts by SetHeader; a title of 0 matters only
// in PageEntry::uninstall.
struct HeaderTexts {
  unsigned title;
  bool fill_title;
  unsigned subtitle;
  bool fill_subtitle;
};

// One row of kEntries: enter_page matches `kind` against the current slot's kind, puts `next_text`
// on the frame's Next button, applies `brand`, picks `install` or `uninstall` for the header and
// focuses `focus` on the page window.
struct PageEntry {
  int kind;
  unsigned next_text;
  Brand brand;
  HeaderTexts install;
  HeaderTexts uninstall;  // title 0: as in install mode
  int focus;              // control to focus on the page; 0: none
};

// A zero title, so enter_page keeps the install texts for that page even in uninstall mode.
constexpr HeaderTexts kSameHeader = {0, false, 0, false};

// Searched linearly by kind, so row order does not matter; a kind with no row gets no entry
// actions at all, and only the progress and finish pages have their own uninstall header.
constexpr PageEntry kEntries[] = {
    {kWelcomePage, kTextNext, Brand::kHide,
     {kTextWelcomeTitle, true, kTextWelcomeSubtitle, true}, kSameHeader, 0},
    {kLicensePage, kTextAgree, Brand::kShow,
     {kTextLicenseTitle, false, kTextLicenseSubtitle, true}, kSameHeader, kLicenseEdit},
    {kFolderPage, kTextNext, Brand::kShow,
     {kTextFolderTitle, false, kTextFolderSubtitle, true}, kSameHeader, kFolderEdit},
    {kMenuFolderPage, kTextNext, Brand::kShow,
     {kTextMenuFolderTitle, false, kTextMenuFolderSubtitle, false}, kSameHeader, kMenuFolderEdit},
    {kTasksPage, kTextNext, Brand::kShow,
     {kTextTasksTitle, false, kTextTasksSubtitle, false}, kSameHeader, kAddressEdit},
    {kReadyPage, kTextInstall, Brand::kKeep,
     {kTextReadyTitle, false, kTextReadySubtitle, true}, kSameHeader, 0},
    {kUninstallOptionsPage, kTextUninstall, Brand::kKeep,
     {kTextUninstallTitle, true, kTextUninstallSubtitle, true}, kSameHeader, 0},
    {kProgressPage, kTextNext, Brand::kKeep,
     {kTextInstallingTitle, false, kTextInstallingSubtitle, true},
     {kTextUninstallingTitle, false, kTextUninstallingSubtitle, true}, 0},
    {kFinishPage, kTextFinish, Brand::kHide,
     {kTextInstallFinishTitle, true, kTextInstallFinishSubtitle, true},
     {kTextUninstallFinishTitle, true, kTextUninstallFinishSubtitle, true}, 0},
};

void SetHeader(HWND frame, const HeaderTexts& texts) {
  set_header_texts(frame, texts.title, texts.fill_title, texts.subtitle, texts.fill_subtitle);
}

void ShowButton(HWND frame, int id, bool shown) {
  ShowWindow(GetDlgItem(frame, id), shown ? SW_SHOW : SW_HIDE);
}
void EnableButton(HWND frame, int id, bool enabled) {
  EnableWindow(GetDlgItem(frame, id), enabled);
}

// The page's own part of the entry, after the header is set.
void RunPageActions(WizardFrameState& state, int kind, HWND page) {
  // Runs after enter_page has set the header, so the progress page's aborted header below replaces
  // the one just set.
  const HWND frame = state.frame;
  switch (kind) {
    // The first page: Back is hidden and the Back and Cancel captions are set to their usual texts
    // again.
    case kWelcomePage:
      set_control_text(frame, kBackButton, kTextBack);
      set_control_text(frame, kCancelButton, kTextCancel);
      ShowButton(frame, kBackButton, false);
      ShowButton(frame, kNextButton, true);
      EnableButton(frame, kNextButton, true);
      break;
    case kLicensePage:
      ShowButton(frame, kBackButton, true);
      refresh_license_page(page);
      break;
    case kFolderPage:
      ShowButton(frame, kBackButton, true);
      refresh_folder_page(page);
      break;
    case kMenuFolderPage:
    case kTasksPage:
      // Nothing on these pages can make Next wrong; it may come disabled from a page
      // further back only by the way Back went.
      ShowButton(frame, kBackButton, true);
      EnableButton(frame, kNextButton, true);
      break;
    // Next is enabled here because the frame turns it into the Install button, and
    // refresh_ready_page rebuilds the summary from choices that may have changed since the last
    // visit.
    case kReadyPage:
      EnableButton(frame, kNextButton, true);
      refresh_ready_page(page);
      break;
    // No Back on this page; Next and Cancel are shown explicitly.
    case kUninstallOptionsPage:
      set_control_text(frame, kCancelButton, kTextCancel);
      ShowButton(frame, kBackButton, false);
      ShowButton(frame, kNextButton, true);
      ShowButton(frame, kCancelButton, true);
      break;
    // All three buttons are disabled before the worker starts; OnWorkerEnded later enables Next on
    // success or Cancel on failure.
    case kProgressPage:
      EnableButton(frame, kBackButton, false);
      EnableButton(frame, kNextButton, false);
      EnableButton(frame, kCancelButton, false);
      // When the worker cannot start, only Cancel comes back, so the user can leave, and the
      // header shows the aborted texts for the current mode.
      if (!start_worker_thread(state, page)) {
        const bool uninstall = install_settings().is_uninstall;
        EnableButton(frame, kCancelButton, true);
        SetHeader(frame, uninstall ? HeaderTexts{kTextUninstallAbortedTitle, false,
                                                 kTextUninstallAbortedSubtitle, false}
                                   : HeaderTexts{kTextInstallAbortedTitle, false,
                                                 kTextInstallAbortedSubtitle, false});
      }
      break;
    // Next, captioned Finish, was disabled on the progress page; pressing it here ends the wizard
    // in OnNext.
    case kFinishPage:
      EnableButton(frame, kNextButton, true);
      break;
    default:
      break;
  }
}

}  // namespace

// Entry order per page: Next caption, brand label, header, the page's own actions, then focus, so
// focus is set only after the page's refresh has run; a slot kind with no row changes nothing.
void enter_page(WizardFrameState& state) {
  const PageSlot& slot = state.slots[state.current];
  const HWND frame = state.frame;
  for (const PageEntry& entry : kEntries) {
    if (entry.kind != slot.kind) continue;
    set_control_text(frame, kNextButton, entry.next_text);
    if (entry.brand != Brand::kKeep) ShowButton(frame, kBrandLabel, entry.brand == Brand::kShow);
    // Example: the progress page in uninstall mode has uninstall.title kTextUninstallingTitle, so
    // its uninstall texts are used; the folder page in uninstall mode has title 0 and falls back
    // to its install texts.
    const bool uninstall_header = install_settings().is_uninstall && entry.uninstall.title != 0;
    SetHeader(frame, uninstall_header ? entry.uninstall : entry.install);
    RunPageActions(state, slot.kind, slot.window);
    if (entry.focus) {
      const HWND control = GetDlgItem(slot.window, entry.focus);
      SetFocus(control);
      // The licence opens at its start; typed names are selected to be replaced.
      SendMessageA(control, EM_SETSEL, 0, entry.focus == kLicenseEdit ? 0 : -1);
    }
    // Only the first row of a matching kind is applied.
    return;
  }
}

}  // namespace installer
