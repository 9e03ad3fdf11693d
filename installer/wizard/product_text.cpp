#include "wizard/product_text.h"

#include <cstring>

#include "engine/path_text.h"
#include "system/bounded_text.h"

namespace installer {

bool fill_product_text(char* out, size_t size, const char* pattern, const char* product,
                       const char* version) {
  const char* first = std::strstr(pattern, "%s");
  if (!first) return JoinText(out, size, pattern);
  // Fill the two halves apart, so that a "%s" inside the product name stays text.
  char head[400];
  char tail[400];
  const size_t head_length = static_cast<size_t>(first - pattern) + 2;
  if (head_length >= sizeof head || size == 0) {
    if (size) out[0] = '\0';
    return false;
  }
  std::memcpy(head, pattern, head_length);
  head[head_length] = '\0';
  return format_one_text(tail, sizeof tail, first + 2, version) &&
         format_one_text(out, size, head, product) && JoinText(out, size, out, tail);
}

}  // namespace installer
