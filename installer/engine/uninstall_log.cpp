/*
 * Writes the install settings out as the uninstall log, reads a log back into the settings, and
 * prepares the rewritten StubConfig pair for the uninstaller image. build_uninstall_log and
 * parse_uninstall_log walk the same field order through FieldWriter and FieldCursor, so a change
 * to one must be mirrored in the other. Parsing fills a copy of the settings and moves it into
 * place only after every field and file name has passed. A failure part-way therefore leaves the
 * caller's settings as they were.
 */
#include "engine/uninstall_log.h"

#include <cstring>

#include "engine/contained_path.h"
#include "engine/field_cursor.h"
#include "engine/path_text.h"
#include "system/bounded_text.h"
#include "engine/run_marker.h"

namespace installer {
namespace {

// Writer and reader both use this width for each file-name record, so the two sides agree on where
// each record ends.
constexpr size_t kFileNameBytes = kEntryTextBytes;

bool write_links(FieldWriter& writer, const std::vector<LinkEntry>& links) {
  for (const LinkEntry& link : links) {
    if (!writer.write_text(link.path, kPathBytes)) return false;
  }
  return true;
}

// The room for `count` whole path records is checked before the resize, so a damaged count cannot
// make the vector grow beyond what the log can fill.
bool read_links(FieldCursor& cursor, uint32_t count, std::vector<LinkEntry>& links) {
  if (!cursor.has_records(count, kPathBytes)) return false;
  links.resize(count);
  for (LinkEntry& link : links) {
    if (!cursor.read_text(link.path)) return false;
  }
  return true;
}

}  // namespace

bool prepare_uninstaller_image(const uint8_t* image, size_t length, uint32_t setup_marker,
                               uint32_t package_offset, UninstallerImage& prepared) {
  // Only the first occurrence is used. The word after it must already equal package_offset, which
  // shows it is the pair the builder patched and not a stray marker word.
  const MarkerSearch search = find_run_marker(image, length, setup_marker);
  if (search.occurrences == 0 || load_u32(image + search.first_offset + 4) != package_offset) {
    return false;
  }
  prepared.pair_offset = search.first_offset;
  // Only `prepared` is written; the image stays unchanged, and the writer splices this pair in at
  // pair_offset.
  store_u32(prepared.pair, kUninstallMarker);
  store_u32(prepared.pair + 4, package_offset);
  return true;
}

bool build_uninstall_log(const InstallSettings& s, std::vector<uint8_t>& out) {
  char folder[kPathBytes];
  if (!JoinText(folder, s.install_dir)) return false;
  // Drops one trailing separator, so "C:\App\" is stored as "C:\App", the form the reader compares
  // with install_dir.
  if (ends_with_separator(folder)) folder[std::strlen(folder) - 1] = '\0';
  // The count is written before the names, so a mismatch would make the reader take link data for
  // file names.
  if (s.installed_files.size() != s.file_count) return false;

  out.clear();
  FieldWriter writer(out);
  for (const char* text : {s.product_name, s.version, s.main_exe, s.product_guid}) {
    if (!writer.write_text(text, kHeaderTextBytes)) return false;
  }
  if (!writer.write_text(folder, kPathBytes)) return false;
  writer.write_u32(s.file_count);
  for (const FileEntry& file : s.installed_files) {
    if (!writer.write_text(file.name, kFileNameBytes)) return false;
  }
  // M1 goes before programs_dir, and the folder path is written even when M1 is 0, because the
  // reader always expects it at this place.
  writer.write_u32(static_cast<uint32_t>(s.menu_links.size()));
  if (!writer.write_text(s.programs_dir, kPathBytes) || !write_links(writer, s.menu_links)) {
    return false;
  }
  // The other three groups are each a count followed by that many paths, in the same order the
  // parser reads them.
  for (const std::vector<LinkEntry>* links :
       {&s.start_menu_links, &s.desktop_links, &s.quick_launch_links}) {
    writer.write_u32(static_cast<uint32_t>(links->size()));
    if (!write_links(writer, *links)) return false;
  }
  return true;
}

bool parse_uninstall_log(const uint8_t* data, size_t size, char (&stored_folder)[kPathBytes],
                         InstallSettings& settings) {
  // Every field is read into this copy, so each early return leaves `settings` untouched.
  InstallSettings parsed = settings;
  FieldCursor cursor(data, size);
  for (char* text : {parsed.product_name, parsed.version, parsed.main_exe, parsed.product_guid}) {
    if (!cursor.read_text(text, kHeaderTextBytes)) return false;
  }
  char folder[kPathBytes];
  // The space for every file-name record is confirmed before the resize, so a huge file_count from
  // a short log fails here instead of allocating.
  if (!cursor.read_text(folder) || !cursor.read_u32(parsed.file_count) ||
      !cursor.has_records(parsed.file_count, kFileNameBytes)) {
    return false;
  }
  parsed.installed_files.resize(parsed.file_count);
  // A name leading out of the install folder is damage: the removal must never reach it.
  for (FileEntry& file : parsed.installed_files) {
    if (!cursor.read_text(file.name) || !is_contained_name(file.name)) return false;
  }
  uint32_t count = 0;
  if (!cursor.read_u32(count) || !cursor.read_text(parsed.programs_dir) ||
      !read_links(cursor, count, parsed.menu_links)) {
    return false;
  }
  for (std::vector<LinkEntry>* links :
       {&parsed.start_menu_links, &parsed.desktop_links, &parsed.quick_launch_links}) {
    if (!cursor.read_u32(count) || !read_links(cursor, count, *links)) return false;
  }
  // Reached only once every field has passed; stored_folder is filled only on success.
  settings = std::move(parsed);
  JoinText(stored_folder, folder);
  return true;
}

}  // namespace installer
