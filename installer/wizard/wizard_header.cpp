/*
 * Keeps the wizard's one header record (title, subtitle and two bold fonts) and draws its texts.
 * The fonts must be created before anything draws with them and live until release_header_fonts.
 * set_header_texts copies string-table texts into the record and repaints the whole frame, so
 * owner-drawn header controls draw the new texts with draw_header_text.
 */
#include "wizard/wizard_header.h"

#include "system/bounded_text.h"
#include "wizard/wizard_ids.h"
#include "wizard/wizard_text.h"

namespace installer {
namespace {

// Bold type in the GB2312 character set, face from the string table.
HFONT CreateBoldFont(int height) {
  // The face name comes from string kTextFontFace.
  char face[kWizardTextBytes];
  load_text(kTextFontFace, face);
  LOGFONTA font = {};
  // A negative height asks for a character height in logical units rather than a cell height; -12
  // is used for the band title and -15 for the larger title.
  font.lfHeight = height;
  font.lfWeight = FW_BOLD;
  font.lfCharSet = GB2312_CHARSET;
  JoinText(font.lfFaceName, face);  // a face too long for LOGFONT leaves the default face
  return CreateFontIndirectA(&font);
}

}  // namespace

WizardHeader& wizard_header() {
  static WizardHeader header;
  return header;
}

bool create_header_fonts() {
  WizardHeader& header = wizard_header();
  header.title_font.reset(CreateBoldFont(-12));
  header.big_title_font.reset(CreateBoldFont(-15));
  // If only one font is made, it stays held until release_header_fonts or the next call replaces
  // it.
  return header.title_font && header.big_title_font;
}

void release_header_fonts() {
  WizardHeader& header = wizard_header();
  header.title_font.reset();
  header.big_title_font.reset();
}

void set_header_texts(HWND frame, unsigned title_id, bool fill_title, unsigned subtitle_id,
                      bool fill_subtitle) {
  char title[kWizardTextBytes];
  char subtitle[kWizardTextBytes];
  // Each text chooses on its own between the plain text and the product-filled text.
  if (fill_title) load_product_text(title_id, title); else load_text(title_id, title);
  if (fill_subtitle) load_product_text(subtitle_id, subtitle); else load_text(subtitle_id, subtitle);
  WizardHeader& header = wizard_header();
  JoinText(header.title, title);
  JoinText(header.subtitle, subtitle);
  // RDW_ALLCHILDREN repaints the pages and header controls as well, so every copy of the texts is
  // redrawn.
  RedrawWindow(frame, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN);
}

void draw_header_text(const DRAWITEMSTRUCT& item, const char* text, HFONT font, bool wrap) {
  RECT area = item.rcItem;
  FillRect(item.hDC, &area, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
  const HGDIOBJ old_font = font ? SelectObject(item.hDC, font) : nullptr;
  SetBkMode(item.hDC, TRANSPARENT);
  SetTextColor(item.hDC, GetSysColor(COLOR_WINDOWTEXT));
  // DT_NOPREFIX keeps an '&' in a title as a literal character instead of an underline marker.
  const UINT format = DT_NOPREFIX | (wrap ? DT_WORDBREAK : DT_SINGLELINE);
  DrawTextA(item.hDC, text, -1, &area, format);
  // Putting the old font back leaves the control's DC as it was handed over.
  if (old_font) SelectObject(item.hDC, old_font);
}

}  // namespace installer
