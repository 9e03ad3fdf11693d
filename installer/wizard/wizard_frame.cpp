#include "wizard/wizard_frame.h"

#include <commctrl.h>

#include "engine/install_settings.h"
#include "engine/path_text.h"
#include "engine/stub_config.h"
#include "system/bounded_text.h"
#include "system/status_messages.h"
#include "wizard/page_dialogs.h"
#include "wizard/wizard_frame_state.h"
#include "wizard/wizard_header.h"
#include "wizard/wizard_ids.h"
#include "wizard/wizard_text.h"

namespace installer {
namespace {

constexpr UINT_PTR kSplashTimer = 1;
constexpr UINT kSplashDelayMs = 1000;

constexpr DLGPROC kPageProcs[kPageKindCount] = {
    nullptr,           WelcomePageProc, LicensePageProc,          FolderPageProc,
    MenuFolderPageProc, TasksPageProc,  ReadyPageProc,            UninstallOptionsPageProc,
    ProgressPageProc,  FinishPageProc};

// A placeholder's rectangle in the frame's client coordinates.
RECT AreaOf(HWND frame, int placeholder) {
  RECT area = {};
  GetWindowRect(GetDlgItem(frame, placeholder), &area);
  MapWindowPoints(nullptr, frame, reinterpret_cast<POINT*>(&area), 2);
  return area;
}

// Creates every enabled page, hidden, in its area; false when one cannot be created.
bool CreatePages(WizardFrameState& state) {
  const RECT inner = AreaOf(state.frame, kInnerArea);
  const RECT full = AreaOf(state.frame, kFullArea);
  const bool* enabled = wizard_pages().enabled;
  for (int kind = 0; kind < kPageKindCount; ++kind) {
    PageSlot& slot = state.slots[kind];
    if (!enabled[kind] || !kPageProcs[kind]) continue;
    slot.window = CreateDialogParamA(GetModuleHandleA(nullptr),
                                     MAKEINTRESOURCEA(kPageTemplates[kind]), state.frame,
                                     kPageProcs[kind], 0);
    if (!slot.window) return false;
    slot.kind = kind;
    const RECT& area = (kind == kWelcomePage || kind == kFinishPage) ? full : inner;
    MoveWindow(slot.window, area.left, area.top, area.right - area.left,
               area.bottom - area.top, FALSE);
  }
  return true;
}

void DestroySplash(WizardFrameState& state) {
  if (state.splash) DestroyWindow(state.splash);
  state.splash = nullptr;
}

void MakeOwnerDrawn(HWND control) {
  const LONG style = GetWindowLongA(control, GWL_STYLE);
  SetWindowLongA(control, GWL_STYLE, (style & ~SS_TYPEMASK) | SS_OWNERDRAW);
}

void SetCaptionAndIcon(HWND frame, bool uninstall) {
  char caption[kWizardTextBytes];
  load_product_text(uninstall ? kTextUninstallCaption : kTextInstallCaption, caption);
  SetWindowTextA(frame, caption);
  // Icons from resources are shared by the system: nothing to release.
  const HICON icon = LoadIconA(GetModuleHandleA(nullptr),
                               MAKEINTRESOURCEA(uninstall ? kUninstallIcon : kSetupIcon));
  SendMessageA(frame, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(icon));
}

// Shows the page in `slot` in place of the current one and runs its entry actions.
void MoveToSlot(WizardFrameState& state, int slot) {
  if (state.current >= 0) ShowWindow(state.slots[state.current].window, SW_HIDE);
  state.current = slot;
  ShowWindow(state.slots[slot].window, SW_SHOW);
  enter_page(state);
}

int NeighbourSlot(const WizardFrameState& state, int step) {
  for (int slot = state.current + step; slot >= 0 && slot < kPageKindCount; slot += step) {
    if (state.slots[slot].window) return slot;
  }
  return -1;
}

bool OnInit(HWND frame, WizardFrameState& state) {
  state.frame = frame;
  SetWindowLongPtrA(frame, DWLP_USER, reinterpret_cast<LONG_PTR>(&state));
  const bool uninstall = install_settings().is_uninstall;
  if (!create_header_fonts() || !CreatePages(state)) {
    show_message(state.splash, kStatusStartupFailed);
    DestroySplash(state);
    EndDialog(frame, int(WizardResult::kFailed));
    return false;
  }
  SetCaptionAndIcon(frame, uninstall);
  MakeOwnerDrawn(GetDlgItem(frame, kHeaderTitle));
  MakeOwnerDrawn(GetDlgItem(frame, kHeaderSubtitle));
  set_control_text(frame, kBrandLabel, kTextBrand);
  MoveToSlot(state, NeighbourSlot(state, +1));
  // The splash stays a moment over a fresh install so that it is seen at all.
  if (uninstall) {
    DestroySplash(state);
  } else {
    SetTimer(frame, kSplashTimer, kSplashDelayMs, nullptr);
  }
  return true;
}

void PaintHeaderBand(HWND frame) {
  PAINTSTRUCT paint;
  const HDC dc = BeginPaint(frame, &paint);
  const RECT band = AreaOf(frame, kHeaderBand);
  FillRect(dc, &band, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
  EndPaint(frame, &paint);
}

// The checks that may keep Next on the current page.
bool MayLeaveCurrentPage(WizardFrameState& state) {
  InstallSettings& settings = install_settings();
  const PageSlot& slot = state.slots[state.current];
  if (slot.kind == kTasksPage && stub_config.show_server_page) {
    char address[kServerAddressBytes];
    GetDlgItemTextA(slot.window, kAddressEdit, address, sizeof address);
    if (address[0] == '\0') {
      show_message(state.frame, kStatusBadServerAddress);
      SetFocus(GetDlgItem(slot.window, kAddressEdit));
      return false;
    }
    JoinText(settings.server_address, address);
  }
  if (settings.is_uninstall && slot.kind == kUninstallOptionsPage && settings.complete_removal) {
    char product[kHeaderTextBytes * 2];
    JoinText(product, settings.product_name, " ");
    JoinText(product, product, settings.version);
    if (show_message(state.frame, product, kStatusConfirmCompleteRemoval) != IDYES) return false;
  }
  return true;
}

void OnNext(WizardFrameState& state) {
  if (state.slots[state.current].kind == kFinishPage) {
    EndDialog(state.frame, int(WizardResult::kFinished));
    return;
  }
  if (!MayLeaveCurrentPage(state)) return;
  const int next = NeighbourSlot(state, +1);
  if (next >= 0) MoveToSlot(state, next);
}

void OnBack(WizardFrameState& state) {
  const int back = NeighbourSlot(state, -1);
  if (back >= 0) MoveToSlot(state, back);
}

// Uninstall.exe is found by the in-use scan with its hidden attribute reset; leaving the
// uninstaller puts it back so the folder looks as the installation left it.
void HideUninstaller() {
  char path[kPathBytes];
  if (!join_path(path, install_settings().install_dir, "Uninstall.exe")) return;
  const DWORD attributes = GetFileAttributesA(path);
  if (attributes == INVALID_FILE_ATTRIBUTES) return;
  SetFileAttributesA(path, attributes | FILE_ATTRIBUTE_HIDDEN);
}

// Cancel button, Escape and the close command. Ignored while the worker runs: the
// keyboard and the close box still reach here then, and ending the wizard would leave
// a half-written installation behind a thread that keeps writing.
void OnCancel(WizardFrameState& state) {
  if (state.worker_running) return;
  if (install_settings().is_uninstall) {
    HideUninstaller();
    EndDialog(state.frame, int(WizardResult::kCancelled));
    return;
  }
  if (show_message(state.frame, kStatusQuitQuestion) == IDYES) {
    EndDialog(state.frame, int(WizardResult::kCancelled));
  }
}

// The header texts go up before the button is enabled: the enabled button is what tells
// the user (and anything watching the frame) that the page has reached its final state.
void OnWorkerEnded(WizardFrameState& state, bool succeeded) {
  state.worker_running = false;
  const bool uninstall = install_settings().is_uninstall;
  if (succeeded) {
    set_header_texts(state.frame, uninstall ? kTextUninstalledTitle : kTextInstalledTitle, false,
                     uninstall ? kTextUninstalledSubtitle : kTextInstalledSubtitle, false);
    EnableWindow(GetDlgItem(state.frame, kNextButton), TRUE);
  } else {
    set_header_texts(state.frame,
                     uninstall ? kTextUninstallAbortedTitle : kTextInstallAbortedTitle, false,
                     uninstall ? kTextUninstallAbortedSubtitle : kTextInstallAbortedSubtitle,
                     false);
    EnableWindow(GetDlgItem(state.frame, kCancelButton), TRUE);
  }
}

INT_PTR CALLBACK FrameProc(HWND frame, UINT message, WPARAM wparam, LPARAM lparam) {
  auto* state = reinterpret_cast<WizardFrameState*>(GetWindowLongPtrA(frame, DWLP_USER));
  switch (message) {
    case WM_INITDIALOG:
      OnInit(frame, *reinterpret_cast<WizardFrameState*>(lparam));
      return FALSE;  // the entry actions have set the focus
    case WM_TIMER:
      if (wparam != kSplashTimer || !state) return FALSE;
      KillTimer(frame, kSplashTimer);
      DestroySplash(*state);
      return TRUE;
    case WM_PAINT:
      PaintHeaderBand(frame);
      return TRUE;
    case WM_DRAWITEM: {
      const auto& item = *reinterpret_cast<const DRAWITEMSTRUCT*>(lparam);
      const WizardHeader& header = wizard_header();
      // Dialog units round: the subtitle may reach a pixel into the line under the band.
      RECT band = AreaOf(frame, kHeaderBand);
      MapWindowPoints(frame, item.hwndItem, reinterpret_cast<POINT*>(&band), 2);
      IntersectClipRect(item.hDC, band.left, band.top, band.right, band.bottom);
      if (item.CtlID == kHeaderTitle) {
        draw_header_text(item, header.title, static_cast<HFONT>(header.title_font.get()), false);
      } else if (item.CtlID == kHeaderSubtitle) {
        draw_header_text(item, header.subtitle, nullptr, true);
      } else {
        return FALSE;
      }
      return TRUE;
    }
    case WM_COMMAND:
      if (!state || HIWORD(wparam) != BN_CLICKED) return FALSE;
      switch (LOWORD(wparam)) {
        case kNextButton: OnNext(*state); return TRUE;
        case kBackButton: OnBack(*state); return TRUE;
        case kCancelButton:
        case IDCANCEL: OnCancel(*state); return TRUE;
        default: return FALSE;
      }
    case kWorkerEndedMessage:
      if (state) OnWorkerEnded(*state, wparam != 0);
      return TRUE;
    default:
      return FALSE;
  }
}

}  // namespace

bool forward_cancel_to_frame(HWND page, UINT message, WPARAM wparam) {
  if (message != WM_COMMAND || LOWORD(wparam) != IDCANCEL) return false;
  SendMessageA(GetParent(page), WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
  return true;
}

void enable_next(HWND page, bool enabled) {
  EnableWindow(GetDlgItem(GetParent(page), kNextButton), enabled);
}

WizardResult run_wizard(HWND splash, const WizardWorker& worker) {
  // The progress page's bar is a common control.
  INITCOMMONCONTROLSEX classes = {sizeof classes, ICC_PROGRESS_CLASS};
  InitCommonControlsEx(&classes);
  WizardFrameState state;
  state.splash = splash;
  state.worker = worker;
  const INT_PTR ended = DialogBoxParamA(GetModuleHandleA(nullptr),
                                        MAKEINTRESOURCEA(kFrameTemplate), nullptr, FrameProc,
                                        reinterpret_cast<LPARAM>(&state));
  // The worker's last act is pressing Next; let it return before its state goes.
  if (state.worker_thread) WaitForSingleObject(state.worker_thread.get(), INFINITE);
  if (ended == -1) show_message(state.splash, kStatusStartupFailed);  // no frame template
  DestroySplash(state);
  release_header_fonts();
  if (ended == -1) return WizardResult::kFailed;
  return static_cast<WizardResult>(ended);
}

}  // namespace installer
