// The header texts and fonts of the wizard: the frame's white band shows them, and the
// welcome and finish pages draw the same texts in large type beside their picture.
#pragma once

#include <windows.h>

#include <cstddef>

#include "system/win_handles.h"

namespace installer {

constexpr size_t kHeaderLineBytes = 332;

struct WizardHeader {
  char title[kHeaderLineBytes] = {};
  char subtitle[kHeaderLineBytes] = {};
  GdiObject title_font;      // bold, for the band's title
  GdiObject big_title_font;  // bold and larger, for the welcome and finish pages
};

// The one header of the running wizard; its fonts exist while the frame is open.
WizardHeader& wizard_header();

// Creates both fonts; false when either cannot be made.
bool create_header_fonts();
void release_header_fonts();

// Sets the header texts from string ids (a `fill_...` text gets the product name and
// version) and repaints the frame with every page on it. Wizard thread only.
void set_header_texts(HWND frame, unsigned title_id, bool fill_title, unsigned subtitle_id,
                      bool fill_subtitle);

// Draws an owner-drawn header text: fills its rectangle white, then writes `text` on a
// transparent background with `font` (null: the control's own), wrapped or on one line.
void draw_header_text(const DRAWITEMSTRUCT& item, const char* text, HFONT font, bool wrap);

}  // namespace installer
