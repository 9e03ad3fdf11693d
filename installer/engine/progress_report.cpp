#include "engine/progress_report.h"

#include "engine/path_text.h"
#include "system/bounded_text.h"

namespace installer {
namespace {

constexpr size_t kDetailLineBytes = 330;
// Large enough for any template with a full path in it, before the line is cut.
constexpr size_t kComposeBytes = 800;

// Cuts `text` to fewer than `size` bytes without splitting a two-byte character.
void cut_at_character(char* text, size_t size) {
  size_t kept = 0;
  for (size_t i = 0; text[i] != '\0';) {
    const size_t width = IsDBCSLeadByte(static_cast<BYTE>(text[i])) && text[i + 1] ? 2 : 1;
    if (i + width >= size) break;
    i += width;
    kept = i;
  }
  text[kept] = '\0';
}

}  // namespace

void add_detail_line(ProgressReport& report, UINT text_id, const char* argument) {
  char pattern[kComposeBytes];
  if (LoadStringA(GetModuleHandleA(nullptr), text_id, pattern, sizeof pattern) <= 0) return;
  char line[kComposeBytes];
  if (!format_one_text(line, pattern, argument ? argument : "")) {
    JoinText(line, pattern);  // an argument too long even here: the line without it
  }
  cut_at_character(line, kDetailLineBytes);
  report.detail_line(line);
}

}  // namespace installer
