// Texts of the string table whose "%s %s" names the product and its version.
#pragma once

#include <cstddef>

namespace installer {

// `pattern` with its first "%s" replaced by `product` and its second by `version`;
// the values are inserted as they stand, never read as patterns themselves. False (empty
// text) when the result does not fit out[size].
bool fill_product_text(char* out, size_t size, const char* pattern, const char* product,
                       const char* version);

}  // namespace installer
