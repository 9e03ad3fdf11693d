/*
 * Loads texts of the running module's string table into fixed 400-byte buffers, fills product
 * texts with the product name and version from install_settings(), and puts the results into
 * dialog controls.
 */
#include "wizard/wizard_text.h"

#include "engine/install_settings.h"
#include "wizard/product_text.h"

namespace installer {

void load_text(unsigned id, char (&out)[kWizardTextBytes]) {
  // LoadStringA returns 0 for a missing id, so the buffer is emptied here instead of being left
  // unset.
  if (LoadStringA(GetModuleHandleA(nullptr), id, out, sizeof out) <= 0) out[0] = '\0';
}

void load_product_text(unsigned id, char (&out)[kWizardTextBytes]) {
  char pattern[kWizardTextBytes];
  load_text(id, pattern);
  const InstallSettings& settings = install_settings();
  fill_product_text(out, sizeof out, pattern, settings.product_name, settings.version);
}

void set_control_text(HWND dialog, int control_id, unsigned id) {
  char text[kWizardTextBytes];
  load_text(id, text);
  SetDlgItemTextA(dialog, control_id, text);
}

void set_control_product_text(HWND dialog, int control_id, unsigned id) {
  char text[kWizardTextBytes];
  load_product_text(id, text);
  SetDlgItemTextA(dialog, control_id, text);
}

}  // namespace installer
