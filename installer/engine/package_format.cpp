/*
 * Reads and writes the package's fixed-size header and its four shortcut tables through a bounded
 * FieldCursor and a FieldWriter, and appends the file table's count word and records. Parsing
 * fills a copy of the settings, which replaces the caller's only after every table has been read.
 * The folder and shortcut names are checked with is_contained_name as they are read. The reader
 * adds an uninstall shortcut to a non-empty program menu, while the writer stores menu_shortcuts
 * exactly as given.
 */
#include "engine/package_format.h"

#include <cstring>

#include "engine/contained_path.h"
#include "engine/field_cursor.h"
#include "engine/path_text.h"
#include "system/bounded_text.h"

namespace installer {
namespace {

bool read_header(FieldCursor& cursor, InstallSettings& s) {
  // This list gives the header's field order, and write_package_tables uses the same order;
  // changing one without the other shifts every field.
  char* const texts[] = {s.product_name,   s.version,      s.default_folder, s.display_name,
                         s.main_exe,       s.publisher,    s.url_info_about, s.display_version,
                         s.contact,        s.help_link,    s.help_telephone, s.readme,
                         s.url_update_info, s.product_guid};
  for (char* text : texts) {
    if (!cursor.read_text(text, kHeaderTextBytes)) return false;
  }
  // The default folder goes below Program Files; the folder page shows it, a silent run
  // installs into it.
  if (s.default_folder[0] != '\0' && !is_contained_name(s.default_folder)) return false;
  // comments and required_space end the 964-byte header: 14 × 40 + 400 + 4.
  return cursor.read_text(s.comments) && cursor.read_u32(s.required_space);
}

bool read_entries(FieldCursor& cursor, uint32_t count, std::vector<ShortcutEntry>& entries) {
  // Checked before resize, so a corrupt count cannot allocate more entries than the remaining
  // bytes hold; a count of 3 needs 600 bytes left.
  if (!cursor.has_records(count, kShortcutEntryBytes)) return false;
  entries.resize(count);
  // A shortcut's name becomes a .lnk file in its shell folder and must stay there.
  for (ShortcutEntry& entry : entries) {
    if (!cursor.read_text(entry.name) || !is_contained_name(entry.name) ||
        !cursor.read_text(entry.target)) {
      return false;
    }
  }
  return true;
}

bool read_table(FieldCursor& cursor, bool& wanted, std::vector<ShortcutEntry>& entries) {
  uint32_t count = 0;
  if (!cursor.read_u32(count) || !read_entries(cursor, count, entries)) return false;
  wanted = count != 0;
  return true;
}

bool read_menu_table(FieldCursor& cursor, const char* uninstall_entry_format,
                     InstallSettings& s) {
  uint32_t count = 0;
  if (!cursor.read_u32(count)) return false;
  s.want_menu_folder = count != 0;
  // When N1 is 0 no menu_folder field follows in the stream, so nothing more is read and any menu
  // entries held before are dropped.
  if (count == 0) {
    s.menu_shortcuts.clear();
    return true;
  }
  // The program-menu folder is made below the Programs folder and removed again with
  // what it holds.
  if (!cursor.read_text(s.menu_folder) || !is_contained_name(s.menu_folder) ||
      !read_entries(cursor, count, s.menu_shortcuts)) {
    return false;
  }
  // This entry is not in the package bytes; its target is the uninstaller's bare name, not a path.
  ShortcutEntry uninstall{};
  if (!format_one_text(uninstall.name, uninstall_entry_format, s.product_name) ||
      !is_contained_name(uninstall.name) || !JoinText(uninstall.target, kUninstallerName)) {
    return false;
  }
  s.menu_shortcuts.push_back(uninstall);
  return true;
}

bool write_entries(FieldWriter& writer, const std::vector<ShortcutEntry>& entries) {
  for (const ShortcutEntry& entry : entries) {
    if (!writer.write_text(entry.name, kEntryTextBytes) ||
        !writer.write_text(entry.target, kEntryTextBytes)) {
      return false;
    }
  }
  return true;
}

}  // namespace

bool parse_package_tables(const uint8_t* data, size_t size, const char* uninstall_entry_format,
                          InstallSettings& settings, uint32_t& tables_size) {
  // Parsed into a copy so that a failed read changes nothing the caller holds.
  InstallSettings parsed = settings;
  FieldCursor cursor(data, size);
  if (!read_header(cursor, parsed) ||
      !read_menu_table(cursor, uninstall_entry_format, parsed) ||
      !read_table(cursor, parsed.want_start_menu_icon, parsed.start_menu_icons) ||
      !read_table(cursor, parsed.want_desktop_icon, parsed.desktop_icons) ||
      !read_table(cursor, parsed.want_quick_launch_icon, parsed.quick_launch_icons)) {
    return false;
  }
  settings = std::move(parsed);
  // These are the bytes consumed from data, so relative to package_offset. With every count zero
  // this is 964 + 4 × 4 = 980. With N1 = 2 and the rest zero it is 964 + 4 + 40 + 2 × 200 + 12 =
  // 1420.
  tables_size = static_cast<uint32_t>(cursor.position());
  return true;
}

bool write_package_tables(const InstallSettings& s, std::vector<uint8_t>& out) {
  FieldWriter writer(out);
  const char* const texts[] = {s.product_name,   s.version,      s.default_folder, s.display_name,
                               s.main_exe,       s.publisher,    s.url_info_about, s.display_version,
                               s.contact,        s.help_link,    s.help_telephone, s.readme,
                               s.url_update_info, s.product_guid};
  for (const char* text : texts) {
    if (!writer.write_text(text, kHeaderTextBytes)) return false;
  }
  if (!writer.write_text(s.comments, kCommentsBytes)) return false;
  // Integer words have no failure result; only a text can fail, when it does not fit its field.
  writer.write_u32(s.required_space);

  writer.write_u32(static_cast<uint32_t>(s.menu_shortcuts.size()));
  // menu_folder is written only with a non-empty menu table, matching the reader, which skips it
  // when N1 is 0.
  if (!s.menu_shortcuts.empty() &&
      (!writer.write_text(s.menu_folder, kHeaderTextBytes) ||
       !write_entries(writer, s.menu_shortcuts))) {
    return false;
  }
  for (const std::vector<ShortcutEntry>* table :
       {&s.start_menu_icons, &s.desktop_icons, &s.quick_launch_icons}) {
    writer.write_u32(static_cast<uint32_t>(table->size()));
    if (!write_entries(writer, *table)) return false;
  }
  return true;
}

void write_file_count(uint32_t file_count, std::vector<uint8_t>& out) {
  FieldWriter(out).write_u32(file_count);
}

bool write_file_record(const char* name, const std::vector<uint8_t>& zlib_stream,
                       std::vector<uint8_t>& out) {
  FieldWriter writer(out);
  if (!writer.write_text(name, kEntryTextBytes)) return false;
  // csize is the stream's length, so a reader finds the next record right after these bytes.
  writer.write_u32(static_cast<uint32_t>(zlib_stream.size()));
  writer.write_bytes(zlib_stream.data(), zlib_stream.size());
  return true;
}

}  // namespace installer
