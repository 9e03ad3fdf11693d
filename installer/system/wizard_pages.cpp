/*
 * Holds the process's one WizardPages, created on the first call.
 */
#include "system/wizard_pages.h"

namespace installer {

WizardPages& wizard_pages() {
  // A function-local static, built on the first call and shared by every caller.
  static WizardPages pages;
  return pages;
}

}  // namespace installer
