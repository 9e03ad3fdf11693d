/*
 * Turns a key = value product description into InstallSettings, gathers a folder's files under
 * backslash-separated relative names, and writes both into a setup image. build_setup_program
 * finds the image's single aligned setup marker, stores the image's current length as the package
 * offset and the server-page flag, then appends the header tables, the file count and one
 * zlib-compressed record per file, in that order.
 */
#include "package_builder.h"

#include <zlib.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>

#include "engine/field_cursor.h"
#include "engine/package_format.h"
#include "engine/run_marker.h"
#include "system/bounded_text.h"

namespace package_builder {
namespace {

using installer::InstallSettings;
using installer::ShortcutEntry;

// Strips spaces, tabs and carriage returns from both ends, so CRLF lines read like LF lines: "  ab
// \r" gives "ab", and an all-blank string gives "".
std::string trimmed(const std::string& text) {
  const size_t first = text.find_first_not_of(" \t\r");
  if (first == std::string::npos) return "";
  return text.substr(first, text.find_last_not_of(" \t\r") - first + 1);
}

// Splits at the first '|', so any later '|' stays in the target: "Docs | help\index.html" gives
// name "Docs" and target "help\index.html".
bool read_shortcut(const std::string& value, std::vector<ShortcutEntry>& table) {
  const size_t bar = value.find('|');
  if (bar == std::string::npos) return false;
  ShortcutEntry entry{};
  if (!installer::JoinText(entry.name, trimmed(value.substr(0, bar)).c_str()) ||
      !installer::JoinText(entry.target, trimmed(value.substr(bar + 1)).c_str())) {
    return false;
  }
  table.push_back(entry);
  return true;
}

bool read_field(const std::string& key, const std::string& value, InstallSettings& p) {
  struct TextField {
    const char* key;
    char* field;
    size_t size;
  };
  const TextField texts[] = {
      {"product_name", p.product_name, sizeof p.product_name},
      {"version", p.version, sizeof p.version},
      {"default_folder", p.default_folder, sizeof p.default_folder},
      {"display_name", p.display_name, sizeof p.display_name},
      {"main_exe", p.main_exe, sizeof p.main_exe},
      {"publisher", p.publisher, sizeof p.publisher},
      {"url_info_about", p.url_info_about, sizeof p.url_info_about},
      {"display_version", p.display_version, sizeof p.display_version},
      {"contact", p.contact, sizeof p.contact},
      {"help_link", p.help_link, sizeof p.help_link},
      {"help_telephone", p.help_telephone, sizeof p.help_telephone},
      {"readme", p.readme, sizeof p.readme},
      {"url_update_info", p.url_update_info, sizeof p.url_update_info},
      {"product_guid", p.product_guid, sizeof p.product_guid},
      {"comments", p.comments, sizeof p.comments},
      {"menu_folder", p.menu_folder, sizeof p.menu_folder},
  };
  for (const TextField& text : texts) {
    if (key == text.key) return installer::JoinText(text.field, text.size, value.c_str());
  }
  if (key == "required_space") {
    char* end = nullptr;
    const unsigned long long bytes = std::strtoull(value.c_str(), &end, 10);
    // A trailing character, as in "12k", leaves end on 'k' and is refused, as is an empty value or
    // one above UINT32_MAX; "4096" gives 4096.
    p.required_space = static_cast<uint32_t>(bytes);
    return !value.empty() && *end == '\0' && bytes <= UINT32_MAX;
  }
  if (key == "menu") return read_shortcut(value, p.menu_shortcuts);
  if (key == "start_menu") return read_shortcut(value, p.start_menu_icons);
  if (key == "desktop") return read_shortcut(value, p.desktop_icons);
  if (key == "quick_launch") return read_shortcut(value, p.quick_launch_icons);
  return false;
}

// Compresses at zlib's highest level into a buffer of compressBound size, then shrinks it to the
// real length; an empty result tells the caller it failed.
std::vector<uint8_t> compressed(const std::vector<uint8_t>& content) {
  uLongf size = compressBound(content.size());
  std::vector<uint8_t> out(size);
  if (compress2(out.data(), &size, content.data(), content.size(), Z_BEST_COMPRESSION) != Z_OK) {
    out.clear();
  } else {
    out.resize(size);
  }
  return out;
}

}  // namespace

bool read_description(const std::string& text, InstallSettings& product, std::string& error) {
  std::istringstream lines(text);
  std::string line;
  // number counts every line, blank and comment lines included, so the error names the line as it
  // stands in the file.
  for (int number = 1; std::getline(lines, line); ++number) {
    line = trimmed(line);
    if (line.empty() || line[0] == '#') continue;
    const size_t equals = line.find('=');
    if (equals == std::string::npos ||
        !read_field(trimmed(line.substr(0, equals)), trimmed(line.substr(equals + 1)), product)) {
      error = "description line " + std::to_string(number) + " not understood or too long: " + line;
      return false;
    }
  }
  return true;
}

bool collect_files(const std::string& folder, std::vector<PackageFile>& files, std::string& error) {
  namespace fs = std::filesystem;
  std::error_code failure;
  fs::recursive_directory_iterator walk(folder, failure);
  // The error_code overloads keep a listing failure from throwing; the loop stops at the first
  // failure, which is reported after it.
  for (; !failure && walk != fs::recursive_directory_iterator(); walk.increment(failure)) {
    if (!walk->is_regular_file(failure)) continue;
    PackageFile file;
    // generic_string gives '/' separators, then turned into '\': "pkg/bin/app.exe" under "pkg"
    // becomes "bin\app.exe".
    file.name = walk->path().lexically_relative(folder).generic_string();
    std::replace(file.name.begin(), file.name.end(), '/', '\\');
    std::ifstream in(walk->path(), std::ios::binary);
    file.content.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    // Reaching end of file sets eof with fail, the normal finish; only a failure without eof is a
    // read error.
    if (!in.good() && !in.eof()) {
      error = "cannot read " + walk->path().string();
      return false;
    }
    files.push_back(std::move(file));
  }
  if (failure) {
    error = "cannot list " + folder + ": " + failure.message();
    return false;
  }
  // Sorting by byte-wise name makes the package's file order independent of the order the
  // directory listing returned.
  std::sort(files.begin(), files.end(),
            [](const PackageFile& a, const PackageFile& b) { return a.name < b.name; });
  return true;
}

bool build_setup_program(std::vector<uint8_t>& image, const InstallSettings& product,
                         const std::vector<PackageFile>& files, bool show_server_page,
                         std::string& error) {
  const installer::MarkerSearch search =
      installer::find_run_marker(image.data(), image.size(), installer::kSetupMarker);
  // With zero or several marker words it is unclear which StubConfig to patch, so both cases are
  // refused.
  if (search.occurrences != 1) {
    error = "the image must hold exactly one aligned run_marker word, it holds " +
            std::to_string(search.occurrences);
    return false;
  }
  const size_t pair = search.first_offset;
  if (installer::load_u32(image.data() + pair + 4) != 0) {
    error = "the image already carries a package";
    return false;
  }
  // The offset must fit its 32-bit word, and the flag byte at pair + 8 must lie inside the image.
  if (pair + 8 >= image.size() || image.size() > UINT32_MAX) {
    error = "the image is too short or too long for its StubConfig words";
    return false;
  }
  // The package starts where the image currently ends, so its current length is the offset: a
  // 200000-byte image gets 200000.
  installer::store_u32(image.data() + pair + 4, static_cast<uint32_t>(image.size()));
  image[pair + 8] = show_server_page ? 1 : 0;

  if (!installer::write_package_tables(product, image)) {
    error = "a header field or shortcut does not fit its field";
    return false;
  }
  installer::write_file_count(static_cast<uint32_t>(files.size()), image);
  for (const PackageFile& file : files) {
    const std::vector<uint8_t> stream = compressed(file.content);
    if (stream.empty() || !installer::write_file_record(file.name.c_str(), stream, image)) {
      error = "cannot store " + file.name + " (name longer than 99 bytes?)";
      return false;
    }
  }
  return true;
}

}  // namespace package_builder
