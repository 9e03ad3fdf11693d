// Which wizard pages exist in this run. Set up by the previous-installation check and
// read by the wizard frame when it creates its pages.
#pragma once

namespace installer {

enum PageKind {
  kWelcomePage = 1,
  kLicensePage = 2,
  kFolderPage = 3,
  kMenuFolderPage = 4,
  kTasksPage = 5,
  kReadyPage = 6,
  kUninstallOptionsPage = 7,
  kProgressPage = 8,
  kFinishPage = 9,
  kPageKindCount = 10,  // kind 0 is never part of a flow
};

struct WizardPages {
  // Every page kind but 0 starts out enabled.
  bool enabled[kPageKindCount] = {false, true, true, true, true, true, true, true, true, true};
};

// The process's one set of page flags.
WizardPages& wizard_pages();

}  // namespace installer
