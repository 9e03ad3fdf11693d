/*
 * Drives the progress page's controls by window messages. Each detail line goes to the status line
 * and to the details list, which is scrolled to show it. The bar's range and position are set or
 * advanced.
 */
#include "engine/page_progress_report.h"

#include <commctrl.h>

namespace installer {

void PageProgressReport::detail_line(const char* text) {
  SetWindowTextA(status_line_, text);
  const LRESULT index =
      SendMessageA(details_list_, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text));
  // Keep the newest line in view.
  int lowest = 0;
  int highest = 0;
  GetScrollRange(details_list_, SB_VERT, &lowest, &highest);
  SetScrollPos(details_list_, SB_VERT, highest, TRUE);
  // LB_ADDSTRING returns a negative error code when the line could not be added, leaving no index
  // to show.
  if (index >= 0) SendMessageA(details_list_, LB_SETTOPINDEX, static_cast<WPARAM>(index), 0);
}

void PageProgressReport::set_range(uint32_t upper) {
  // PBM_SETRANGE carries 16-bit bounds, so an upper bound of 70000 is sent as 0xFFFF.
  const WORD bounded = upper > 0xFFFF ? 0xFFFF : static_cast<WORD>(upper);
  SendMessageA(progress_bar_, PBM_SETRANGE, 0, MAKELPARAM(0, bounded));
}

void PageProgressReport::set_position(uint32_t position) {
  SendMessageA(progress_bar_, PBM_SETPOS, position, 0);
}

void PageProgressReport::advance(uint32_t amount) {
  SendMessageA(progress_bar_, PBM_DELTAPOS, amount, 0);
}

}  // namespace installer
