// The system-integration actions as the install worker runs them: each group always
// runs whole and in its fixed order, whatever an earlier action returned.
#pragma once

#include "engine/install_feedback.h"

namespace installer {

// The shortcuts the settings ask for, each one reported to `feedback`.
void make_shortcuts(InstallFeedback& feedback);
// Product key, Add/Remove Programs entry and logon entry; true when all three were written.
bool write_registry_entries();
// Sample Grabber, ExecRelay.ocx, znimgoleEx.dll, the three file types, the virtual
// printer and zngrabber.ax; true when every one succeeded.
bool register_components();

}  // namespace installer
