// The running program's build-time words (see StubConfig).
#pragma once

#include "engine/install_settings.h"

namespace installer {

// volatile: the package builder and the uninstaller writer patch these words in the
// file after compilation, so the compiler must not fold their initial values.
extern volatile StubConfig stub_config;

}  // namespace installer
