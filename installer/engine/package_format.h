// The package appended to the setup program, from `package_offset` on. All integers are
// unsigned 32-bit little-endian; text fields are ANSI text NUL-terminated within their
// fixed size, the bytes after the NUL undefined.
//
//   PackageHeader, 964 bytes:
//     product_name, version, default_folder, display_name, main_exe, publisher,
//     url_info_about, display_version, contact, help_link, help_telephone, readme,
//     url_update_info, product_guid   14 × 40
//     comments                        400
//     required_space                  4
//   program-menu table:  N1; only if N1 ≠ 0: menu_folder (40), then N1 × ShortcutEntry
//   start-menu table:    N2, N2 × ShortcutEntry
//   desktop table:       N3, N3 × ShortcutEntry
//   quick-launch table:  N4, N4 × ShortcutEntry
//     ShortcutEntry = name (100) + target (100)
//   file table (file_table_offset):
//     file_count, then per file: name (100, may hold "\" sub-folders), csize,
//     csize bytes of one zlib stream. Records follow each other with no gap.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "engine/install_settings.h"

namespace installer {

constexpr size_t kPackageHeaderBytes = 964;
constexpr size_t kShortcutEntryBytes = 200;
constexpr char kUninstallerName[] = "Uninstall.exe";

// Reads the header and the four shortcut tables from `data` (the bytes from
// package_offset on) into the header fields, shortcut lists and want_* flags of
// `settings`. When N1 ≠ 0 one more menu entry is added: `uninstall_entry_format` (a
// text with one "%s") filled with product_name, target "Uninstall.exe". `tables_size`
// receives the bytes consumed, from which the file table's offset follows.
// A truncated or inconsistent package returns false and leaves `settings` untouched, and
// so does one whose default folder, program-menu folder or shortcut names would lead out
// of the folder they are joined to (is_contained_name).
bool parse_package_tables(const uint8_t* data, size_t size, const char* uninstall_entry_format,
                          InstallSettings& settings, uint32_t& tables_size);

// Writes the header and tables of `settings` (menu_shortcuts as given, with no uninstall
// entry added) to `out`. False when a text does not fit its field.
bool write_package_tables(const InstallSettings& settings, std::vector<uint8_t>& out);

// Appends the file table's count word.
void write_file_count(uint32_t file_count, std::vector<uint8_t>& out);
// Appends one file record: name, csize and the zlib stream. False when the name does not
// fit its field.
bool write_file_record(const char* name, const std::vector<uint8_t>& zlib_stream,
                       std::vector<uint8_t>& out);

}  // namespace installer
