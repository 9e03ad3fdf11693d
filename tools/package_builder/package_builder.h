// Assembling a setup program: a built setup image, a product description and a folder of
// files become the image with its StubConfig words patched and the package appended.
//
// Product description: UTF-8 or code page 936 text (copied byte for byte), one
// "key = value" per line, "#" starts a comment line. Keys: the header's text fields by
// their names (product_name, version, default_folder, display_name, main_exe, publisher,
// url_info_about, display_version, contact, help_link, help_telephone, readme,
// url_update_info, product_guid, comments), required_space (bytes, decimal),
// menu_folder, and shortcut lines "menu", "start_menu", "desktop", "quick_launch" with
// the value "display name | target relative to the install folder", in table order.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/install_settings.h"

namespace package_builder {

struct PackageFile {
  std::string name;  // relative to the install folder, "\" between folders
  std::vector<uint8_t> content;
};

// Fills the header fields and shortcut tables of `product`; false with `error` naming
// the line when a line, key or value is not understood or does not fit its field.
bool read_description(const std::string& text, installer::InstallSettings& product,
                      std::string& error);

// Every regular file below `folder`, in name order.
bool collect_files(const std::string& folder, std::vector<PackageFile>& files,
                   std::string& error);

// Patches package_offset (and show_server_page) at the image's one aligned run_marker
// and appends the package. False when the image has no single such word, already carries
// a package, or a name does not fit its field.
bool build_setup_program(std::vector<uint8_t>& image, const installer::InstallSettings& product,
                         const std::vector<PackageFile>& files, bool show_server_page,
                         std::string& error);

}  // namespace package_builder
