// The welcome and finish pages: a white page with the side picture, drawing the frame's
// header texts in large type beside it.
#include "wizard/page_dialogs.h"
#include "wizard/wizard_header.h"
#include "wizard/wizard_ids.h"

namespace installer {
namespace {

// Clears the static control's type bits and makes it owner-drawn, so its painting arrives as
// WM_DRAWITEM in SidePicturePage.
void MakeOwnerDrawn(HWND page, int id) {
  const HWND control = GetDlgItem(page, id);
  const LONG style = GetWindowLongA(control, GWL_STYLE);
  SetWindowLongA(control, GWL_STYLE, (style & ~SS_TYPEMASK) | SS_OWNERDRAW);
}

// Shared by the welcome and finish pages; title_id and text_id name the two statics turned
// owner-drawn at WM_INITDIALOG.
INT_PTR SidePicturePage(HWND page, UINT message, WPARAM wparam, LPARAM lparam, int title_id,
                        int text_id) {
  if (forward_cancel_to_frame(page, message, wparam)) return TRUE;
  switch (message) {
    case WM_INITDIALOG:
      MakeOwnerDrawn(page, title_id);
      MakeOwnerDrawn(page, text_id);
      return FALSE;
    // Paints the whole client white; DWLP_MSGRESULT 1 reports the background as erased.
    case WM_ERASEBKGND: {
      RECT client;
      GetClientRect(page, &client);
      FillRect(reinterpret_cast<HDC>(wparam), &client,
               static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
      SetWindowLongPtrA(page, DWLP_MSGRESULT, 1);
      return TRUE;
    }
    // Draws the frame's current header texts, the title in the big title font and the subtitle
    // with a null font; owner-drawn items other than these two return FALSE.
    case WM_DRAWITEM: {
      const auto& item = *reinterpret_cast<const DRAWITEMSTRUCT*>(lparam);
      const WizardHeader& header = wizard_header();
      if (int(item.CtlID) == title_id) {
        draw_header_text(item, header.title, static_cast<HFONT>(header.big_title_font.get()), true);
      } else if (int(item.CtlID) == text_id) {
        draw_header_text(item, header.subtitle, nullptr, true);
      } else {
        return FALSE;
      }
      return TRUE;
    }
    default:
      return FALSE;
  }
}

}  // namespace

INT_PTR CALLBACK WelcomePageProc(HWND page, UINT message, WPARAM wparam, LPARAM lparam) {
  return SidePicturePage(page, message, wparam, lparam, kWelcomeTitle, kWelcomeText);
}

INT_PTR CALLBACK FinishPageProc(HWND page, UINT message, WPARAM wparam, LPARAM lparam) {
  return SidePicturePage(page, message, wparam, lparam, kFinishTitle, kFinishText);
}

}  // namespace installer
