#include "shared_section.h"

namespace panecast {

// Initialised, so it lands in the named section rather than in .bss.
__attribute__((section("panecast"), shared)) volatile uint32_t g_shared_words[kSharedWordCount] =
    {0, 0, 0, 0, 0, 0, 0, 0};

}  // namespace panecast
