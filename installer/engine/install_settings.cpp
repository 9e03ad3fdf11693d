/*
 * One function-local static record, created on first call and shared by every caller.
 */
#include "engine/install_settings.h"

namespace installer {

InstallSettings& install_settings() {
  static InstallSettings settings;
  return settings;
}

}  // namespace installer
