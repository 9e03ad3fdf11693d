/*
 * Checks parse_package_tables against package bytes laid out by hand with RawBytes. The bytes hold
 * a 964-byte header (fourteen 40-byte texts, 400 bytes of comments and the required space) and
 * then four counted shortcut tables. Only the first table has a 40-byte folder field, and only
 * when its count is not zero. Each entry is a 100-byte name followed by a 100-byte target. The
 * reader appends an uninstall entry, named with the given format, to a non-empty menu table, and
 * reports the tables' length in size. A failure from truncation, from inconsistency or from a name
 * leaving its folder must leave the settings as they were.
 */
#include "engine/package_format.h"

#include <gtest/gtest.h>

#include <cstring>

#include "package_bytes.h"

using installer::InstallSettings;
using installer::parse_package_tables;
using installer_test::RawBytes;

namespace {

// The uninstall entry's name format: the product name fills the %s, after two spaces.
constexpr char kUninstallFormat[] = "Remove  %s";

bool parse(const std::vector<uint8_t>& bytes, InstallSettings& settings, uint32_t& size) {
  return parse_package_tables(bytes.data(), bytes.size(), kUninstallFormat, settings, size);
}

TEST(PackageTables, WithoutProgramMenuTheStartMenuCountFollowsDirectly) {
  RawBytes raw;
  installer_test::append_header(raw, "Panecast", 123456);
  raw.u32(0);                                                        // N1, no folder field
  raw.u32(1).text("Panecast", 100).text("bin\\panecast.exe", 100);   // N2
  raw.u32(0).u32(0);                                                 // N3, N4
  raw.u32(99);  // file table: never read by this step

  InstallSettings settings;
  uint32_t size = 0;
  ASSERT_TRUE(parse(raw.bytes, settings, size));
  // The sum is the 964-byte header, N1 with no folder, one start-menu entry (4 + 200), then the N3
  // and N4 counts. The trailing 99 stays outside size.
  EXPECT_EQ(size, 964u + 4 + 204 + 4 + 4);
  EXPECT_FALSE(settings.want_menu_folder);
  EXPECT_TRUE(settings.menu_shortcuts.empty());
  EXPECT_TRUE(settings.want_start_menu_icon);
  ASSERT_EQ(settings.start_menu_icons.size(), 1u);
  EXPECT_STREQ(settings.start_menu_icons[0].target, "bin\\panecast.exe");
  EXPECT_FALSE(settings.want_desktop_icon);
  EXPECT_FALSE(settings.want_quick_launch_icon);
  EXPECT_EQ(settings.required_space, 123456u);
}

TEST(PackageTables, OneMenuEntryGainsTheUninstallEntry) {
  RawBytes raw;
  installer_test::append_header(raw, "Panecast", 1);
  // A non-zero N1 brings the 40-byte folder field in before its entries.
  raw.u32(1).text("Zelnor\\Panecast", 40).text("Panecast", 100).text("panecast.exe", 100);
  raw.u32(0).u32(2).text("A", 100).text("a.exe", 100).text("B", 100).text("b.exe", 100).u32(0);

  InstallSettings settings;
  uint32_t size = 0;
  ASSERT_TRUE(parse(raw.bytes, settings, size));
  EXPECT_EQ(size, raw.bytes.size());
  // 964 + (4 + 40 + 200) + 4 + (4 + 2 × 200) + 4 = 1620, the whole buffer, since nothing follows
  // the last count.
  EXPECT_EQ(size, 964u + 44 + 200 + 4 + 404 + 4);
  EXPECT_TRUE(settings.want_menu_folder);
  EXPECT_STREQ(settings.menu_folder, "Zelnor\\Panecast");
  ASSERT_EQ(settings.menu_shortcuts.size(), 2u);
  EXPECT_STREQ(settings.menu_shortcuts[0].name, "Panecast");
  // The appended entry takes its name from the format with the product name and targets
  // Uninstall.exe.
  EXPECT_STREQ(settings.menu_shortcuts[1].name, "Remove  Panecast");
  EXPECT_STREQ(settings.menu_shortcuts[1].target, "Uninstall.exe");
  ASSERT_EQ(settings.desktop_icons.size(), 2u);
  EXPECT_STREQ(settings.desktop_icons[1].target, "b.exe");
}

TEST(PackageTables, BytesAfterTheNulAreIgnored) {
  InstallSettings with_zeros, with_garbage;
  uint32_t size = 0;
  // The same layout is built twice, once padded with zeros after every NUL and once with 0xA7.
  for (auto [filler, settings] : {std::pair<uint8_t, InstallSettings*>{0x00, &with_zeros},
                                  {0xA7, &with_garbage}}) {
    RawBytes raw;
    installer_test::append_header(raw, "Panecast", 7, filler);
    raw.u32(1).text("Menu", 40, filler).text("Run", 100, filler).text("run.exe", 100, filler);
    raw.u32(0).u32(0).u32(0);
    ASSERT_TRUE(parse(raw.bytes, *settings, size));
  }
  // The whole fields compare equal, so bytes that follow a stored NUL never reach the settings.
  EXPECT_EQ(0, std::memcmp(with_zeros.product_name, with_garbage.product_name, 40));
  EXPECT_EQ(0, std::memcmp(with_zeros.comments, with_garbage.comments, 400));
  EXPECT_EQ(0, std::memcmp(with_zeros.menu_folder, with_garbage.menu_folder, 40));
  EXPECT_EQ(0, std::memcmp(with_zeros.menu_shortcuts[0].target,
                           with_garbage.menu_shortcuts[0].target, 100));
  // field12 is the thirteenth header text, at offset 12 × 40 = 480.
  EXPECT_STREQ(with_garbage.url_update_info, "field12");
}

// A complete package with one entry in every table, cut short or made inconsistent.
std::vector<uint8_t> full_package() {
  RawBytes raw;
  installer_test::append_header(raw, "Panecast", 1);
  raw.u32(1).text("Menu", 40).text("Run", 100).text("run.exe", 100);
  // These are the start-menu, desktop and quick-launch tables, 204 bytes each, so the package is
  // 964 + 244 + 612 = 1820 bytes.
  for (int table = 0; table < 3; ++table) raw.u32(1).text("Icon", 100).text("run.exe", 100);
  return raw.bytes;
}

TEST(PackageTables, EveryTruncationFailsAndChangesNothing) {
  const std::vector<uint8_t> full = full_package();
  // The lengths run from 0 to one byte short of the whole package. Each cut must fail before any
  // field is stored.
  for (size_t length = 0; length < full.size(); ++length) {
    std::vector<uint8_t> cut(full.begin(), full.begin() + length);
    InstallSettings settings;
    // These values would show whether a failed read overwrote anything.
    std::strcpy(settings.product_name, "earlier");
    settings.all_users = true;
    uint32_t size = 77;
    ASSERT_FALSE(parse(cut, settings, size)) << "length " << length;
    EXPECT_STREQ(settings.product_name, "earlier");
    EXPECT_TRUE(settings.start_menu_icons.empty());
    EXPECT_EQ(size, 77u);
  }
}

TEST(PackageTables, InconsistentPackagesFail) {
  struct Case {
    const char* what;
    size_t offset;
    std::vector<uint8_t> replacement;
  };
  // 0x230 = 14 × 40 is where the comments start, and 968 is the menu folder after its 4-byte
  // count. The shortcut target follows the folder and the 100-byte name. The quick-launch count
  // sits at 964 + 244 + 408, and 2 there asks for a second entry past the end.
  const Case cases[] = {
      {"product name without NUL", 0, std::vector<uint8_t>(40, 'x')},
      {"comments without NUL", 0x230, std::vector<uint8_t>(400, 'x')},
      {"menu count beyond the data", 964, {0xFF, 0xFF, 0xFF, 0xFF}},
      {"menu folder without NUL", 968, std::vector<uint8_t>(40, 'x')},
      {"shortcut target without NUL", 968 + 40 + 100, std::vector<uint8_t>(100, 'x')},
      {"quick-launch count one too many", 964 + 244 + 3 * 204 - 204, {2, 0, 0, 0}},
  };
  for (const Case& c : cases) {
    std::vector<uint8_t> bytes = full_package();
    std::copy(c.replacement.begin(), c.replacement.end(), bytes.begin() + c.offset);
    InstallSettings settings;
    uint32_t size = 0;
    EXPECT_FALSE(parse(bytes, settings, size)) << c.what;
  }
}

TEST(PackageTables, NamesLeadingOutOfTheirFolderFail) {
  // Offsets in full_package(): default folder 0x50, menu folder 968, the menu entry after
  // it, and each further table 204 bytes after the one before, from 964 + 244.
  struct Case {
    const char* what;
    size_t offset;
    std::string text;
    size_t field;
  };
  const Case cases[] = {
      {"default folder climbing out of Program Files", 0x50, "..\\..\\Windows", 40},
      {"menu folder climbing out of Programs", 968, "..\\Startup", 40},
      {"menu folder that is the Programs folder itself", 968, "", 40},
      {"menu folder on another drive", 968, "D:\\Menu", 40},
      {"menu shortcut name with a climb", 968 + 40, "x/../../Run", 100},
      {"start-menu shortcut name naming a device", 964 + 244 + 4, "CON", 100},
      {"desktop shortcut name rooted", 964 + 244 + 204 + 4, "\\Icon", 100},
      {"quick-launch shortcut name with a stream", 964 + 244 + 408 + 4, "Icon:x", 100},
      // The uninstall entry's name is made from the product name.
      {"product name making the uninstall name climb", 0, "..\\..\\x", 40},
  };
  for (const Case& c : cases) {
    std::vector<uint8_t> bytes = full_package();
    // The whole field is zeroed first so that a shorter text ends in a NUL and not in the 0xCC
    // filler.
    std::fill(bytes.begin() + c.offset, bytes.begin() + c.offset + c.field, 0);
    std::copy(c.text.begin(), c.text.end(), bytes.begin() + c.offset);
    InstallSettings settings;
    std::strcpy(settings.product_name, "earlier");
    uint32_t size = 0;
    EXPECT_FALSE(parse(bytes, settings, size)) << c.what;
    // Even a failure found at the last check must leave the product name untouched.
    EXPECT_STREQ(settings.product_name, "earlier") << c.what;
  }
  // The same package with plain names reads.
  InstallSettings settings;
  uint32_t size = 0;
  // The unaltered package parses, so each failure above comes from the one changed field.
  EXPECT_TRUE(parse(full_package(), settings, size));
}

TEST(PackageTables, AnUninstallNameThatDoesNotFitFails) {
  RawBytes raw;
  // 39 characters plus the NUL fill the 40-byte product name.
  installer_test::append_header(raw, std::string(39, 'P'), 1);
  raw.u32(1).text("Menu", 40).text("Run", 100).text("run.exe", 100).u32(0).u32(0).u32(0);
  // 70 + 39 = 109 characters of uninstall name, more than a 100-byte name field holds, so the read
  // must fail rather than cut the name.
  const std::string long_format = std::string(70, 'R') + "%s";
  InstallSettings settings;
  uint32_t size = 0;
  EXPECT_FALSE(parse_package_tables(raw.bytes.data(), raw.bytes.size(), long_format.c_str(),
                                    settings, size));
}

TEST(PackageTables, WrittenTablesReadBackUnchanged) {
  InstallSettings written;
  std::strcpy(written.product_name, "Panecast");
  std::strcpy(written.product_guid, "{00000000-0000-0000-0000-000000000001}");
  std::strcpy(written.comments, "Welcome");
  written.required_space = 5'000'000;
  std::strcpy(written.menu_folder, "Zelnor");
  written.menu_shortcuts.resize(2);
  std::strcpy(written.menu_shortcuts[0].name, "Panecast");
  std::strcpy(written.menu_shortcuts[1].name, "Readme");
  std::strcpy(written.menu_shortcuts[1].target, "readme.txt");
  written.quick_launch_icons.resize(1);
  std::strcpy(written.quick_launch_icons[0].name, "Panecast");

  std::vector<uint8_t> bytes;
  // Writer and reader are paired here to show they agree on the layout. The raw-byte tests above
  // tie the reader to the stored format.
  ASSERT_TRUE(installer::write_package_tables(written, bytes));
  InstallSettings read;
  uint32_t size = 0;
  ASSERT_TRUE(parse(bytes, read, size));
  EXPECT_EQ(size, bytes.size());
  EXPECT_STREQ(read.product_guid, written.product_guid);
  EXPECT_EQ(read.required_space, written.required_space);
  // The two written menu entries plus the uninstall entry the reader appends.
  ASSERT_EQ(read.menu_shortcuts.size(), 3u);
  EXPECT_STREQ(read.menu_shortcuts[1].target, "readme.txt");
  // The want flags follow from whether a table has entries: one quick-launch entry, no desktop
  // entries.
  EXPECT_TRUE(read.want_quick_launch_icon);
  EXPECT_FALSE(read.want_desktop_icon);
}

}  // namespace
