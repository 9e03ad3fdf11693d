#include "engine/stub_config.h"

namespace installer {

// The only 4-byte-aligned kSetupMarker word in the image; the package builder refuses an
// image that holds a second one.
volatile StubConfig stub_config = {kSetupMarker, 0, 0};

}  // namespace installer
