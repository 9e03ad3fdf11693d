// The wizard's texts, loaded from the string table as code page 936 text.
#pragma once

#include <windows.h>

#include <cstddef>

namespace installer {

// Longest text a wizard control or header shows, with its terminator.
constexpr size_t kWizardTextBytes = 400;

// Text `id` as it stands; an empty text when it is missing.
void load_text(unsigned id, char (&out)[kWizardTextBytes]);
// Text `id` with "%s %s" filled with the package's product name and version.
void load_product_text(unsigned id, char (&out)[kWizardTextBytes]);

// Put text `id` (plain or product-filled) into control `control_id` of `dialog`.
void set_control_text(HWND dialog, int control_id, unsigned id);
void set_control_product_text(HWND dialog, int control_id, unsigned id);

}  // namespace installer
