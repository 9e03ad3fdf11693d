/*
 * Checks the uninstall log's fixed-width layout. build_uninstall_log lays an installation's
 * settings out as 40-byte text fields, 260-byte folder and link paths, 100-byte file names and
 * 32-bit counts, and parse_uninstall_log reads that layout back into InstallSettings and a
 * separate install-folder buffer. A short log, an oversized count or a file name leading out of
 * the install folder makes the parse fail, and the tests check that the outputs keep their earlier
 * values. The writer must refuse settings whose count and list disagree or whose path has no NUL.
 * prepare_uninstaller_image must find the aligned marker and offset pair in a stub image and swap
 * its marker for the uninstall marker.
 */
#include "engine/uninstall_log.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>

#include "engine/field_cursor.h"
#include "package_bytes.h"

using installer::InstallSettings;
using installer::LinkEntry;
using installer::kPathBytes;

namespace {

// Value-initialising the entry zeroes its whole path buffer, so every byte after the copied text
// is zero.
LinkEntry link(const char* path) {
  LinkEntry entry{};
  std::strcpy(entry.path, path);
  return entry;
}

// An installation of 8 files with 3 program-menu shortcuts and 1 desktop shortcut.
InstallSettings installed() {
  InstallSettings s;
  std::strcpy(s.product_name, "Panecast");
  std::strcpy(s.version, "v3.0.2008.0513");
  std::strcpy(s.main_exe, "panecast.exe");
  std::strcpy(s.product_guid, "{11111111-2222-3333-4444-555555555555}");
  std::strcpy(s.install_dir, "C:\\Program Files\\Zelnor\\Panecast\\");
  s.file_count = 8;
  // file_count and the size of installed_files must agree; WriterRefusesInconsistentSettings shows
  // the writer refusing settings where they differ.
  s.installed_files.resize(8);
  for (int i = 0; i < 8; ++i) std::snprintf(s.installed_files[i].name, 100, "file%d.dll", i);
  std::strcpy(s.programs_dir, "C:\\Start Menu\\Programs\\Zelnor");
  s.menu_links = {link("C:\\Start Menu\\Programs\\Zelnor\\a.lnk"),
                  link("C:\\Start Menu\\Programs\\Zelnor\\b.lnk"),
                  link("C:\\Start Menu\\Programs\\Zelnor\\c.lnk")};
  s.desktop_links = {link("C:\\Desktop\\Panecast.lnk")};
  return s;
}

TEST(UninstallLog, LayoutOfEightFilesAndFourShortcuts) {
  std::vector<uint8_t> log;
  ASSERT_TRUE(build_uninstall_log(installed(), log));
  // 2540 = 4×40 text fields + 260 install folder + (4 + 8×100) files + (4 + 260 + 3×260) programs
  // folder and menu links + 4 empty start-menu count + (4 + 260) desktop link + 4 empty
  // quick-launch count.
  ASSERT_EQ(log.size(), 2540u);
  installer::FieldCursor cursor(log.data(), log.size());
  char text[kPathBytes];
  // After the loop, text holds the fourth 40-byte field, the product GUID; the first three hold
  // product name, version and main program.
  for (int field = 0; field < 4; ++field) ASSERT_TRUE(cursor.read_text(text, 40));
  EXPECT_STREQ(text, "{11111111-2222-3333-4444-555555555555}");
  // The fifth field is the install folder, 260 bytes long: it ends at 0x1A4 = 160 + 260, where the
  // file count begins.
  ASSERT_TRUE(cursor.read_text(text));
  EXPECT_STREQ(text, "C:\\Program Files\\Zelnor\\Panecast") << "trailing backslash dropped";
  EXPECT_EQ(installer::load_u32(log.data() + 0x1A4), 8u);
  // 0x1A8 is 0x1A4 plus the 4-byte count, and file i sits at 0x1A8 + i×100; for file 7 that is 424
  // + 700 = 1124.
  EXPECT_STREQ(reinterpret_cast<const char*>(log.data() + 0x1A8 + 7 * 100), "file7.dll");
  // The file table ends 8×100 bytes after 0x1A8, so the program-menu count sits at 1224.
  const size_t menu = 0x1A8 + 800;
  EXPECT_EQ(installer::load_u32(log.data() + menu), 3u);
  EXPECT_STREQ(reinterpret_cast<const char*>(log.data() + menu + 4), "C:\\Start Menu\\Programs\\Zelnor");
  // After that count come the programs folder and three links of 260 bytes each, so the start-menu
  // count sits at 1224 + 4 + 1040 = 2268. It is zero, and the desktop count of 1 and its link
  // follow it.
  const size_t start = menu + 4 + 260 * 4;
  EXPECT_EQ(installer::load_u32(log.data() + start), 0u);
  EXPECT_EQ(installer::load_u32(log.data() + start + 4), 1u);
  EXPECT_STREQ(reinterpret_cast<const char*>(log.data() + start + 8), "C:\\Desktop\\Panecast.lnk");
  // The last word is the quick-launch count, which is empty here.
  EXPECT_EQ(installer::load_u32(log.data() + log.size() - 4), 0u);
}

TEST(UninstallLog, ReadsBackWhatWasWritten) {
  std::vector<uint8_t> log;
  ASSERT_TRUE(build_uninstall_log(installed(), log));
  InstallSettings read;
  char folder[kPathBytes];
  ASSERT_TRUE(parse_uninstall_log(log.data(), log.size(), folder, read));
  // The folder comes back without the trailing backslash that the settings held.
  EXPECT_STREQ(folder, "C:\\Program Files\\Zelnor\\Panecast");
  EXPECT_STREQ(read.main_exe, "panecast.exe");
  EXPECT_STREQ(read.version, "v3.0.2008.0513");
  ASSERT_EQ(read.installed_files.size(), 8u);
  EXPECT_STREQ(read.installed_files[3].name, "file3.dll");
  EXPECT_STREQ(read.programs_dir, "C:\\Start Menu\\Programs\\Zelnor");
  ASSERT_EQ(read.menu_links.size(), 3u);
  EXPECT_STREQ(read.menu_links[2].path, "C:\\Start Menu\\Programs\\Zelnor\\c.lnk");
  EXPECT_TRUE(read.start_menu_links.empty());
  ASSERT_EQ(read.desktop_links.size(), 1u);
  EXPECT_TRUE(read.quick_launch_links.empty());
  EXPECT_STREQ(read.display_name, "") << "fields the log does not carry stay empty";
}

TEST(UninstallLog, WithoutMenuLinksTheFolderFieldIsStillThere) {
  InstallSettings s = installed();
  s.menu_links.clear();
  s.desktop_links.clear();
  std::vector<uint8_t> log;
  ASSERT_TRUE(build_uninstall_log(s, log));
  // 424 covers the four text fields, the folder and the file count. The programs folder still
  // takes its 260 bytes after a zero menu count, and 12 is the three zero counts for start menu,
  // desktop and quick launch.
  EXPECT_EQ(log.size(), 424u + 800 + 4 + 260 + 12);
  InstallSettings read;
  char folder[kPathBytes];
  ASSERT_TRUE(parse_uninstall_log(log.data(), log.size(), folder, read));
  EXPECT_STREQ(read.programs_dir, "C:\\Start Menu\\Programs\\Zelnor");
  EXPECT_TRUE(read.menu_links.empty());
}

TEST(UninstallLog, GarbageAfterTheNulReadsLikeZeros) {
  installer_test::RawBytes raw;
  // Each field is padded with 0xEE after its NUL. The log holds one file and one program-menu
  // link, followed by three zero counts, and the padding must never appear in what is read.
  raw.text("Panecast", 40, 0xEE).text("v1", 40, 0xEE).text("p.exe", 40, 0xEE).text("{g}", 40, 0xEE);
  raw.text("C:\\P", 260, 0xEE).u32(1).text("p.exe", 100, 0xEE);
  raw.u32(1).text("C:\\M", 260, 0xEE).text("C:\\M\\p.lnk", 260, 0xEE).u32(0).u32(0).u32(0);
  InstallSettings read;
  char folder[kPathBytes];
  ASSERT_TRUE(parse_uninstall_log(raw.bytes.data(), raw.bytes.size(), folder, read));
  EXPECT_STREQ(folder, "C:\\P");
  EXPECT_STREQ(read.installed_files[0].name, "p.exe");
  EXPECT_STREQ(read.menu_links[0].path, "C:\\M\\p.lnk");
}

TEST(UninstallLog, EveryTruncationFailsAndChangesNothing) {
  std::vector<uint8_t> log;
  ASSERT_TRUE(build_uninstall_log(installed(), log));
  // Each length from 0 to one byte short of the full log ends inside some field or count, so each
  // one must fail. The sentinel values show that a failed parse leaves its outputs as they were.
  for (size_t length = 0; length < log.size(); ++length) {
    InstallSettings read;
    std::strcpy(read.product_name, "earlier");
    char folder[kPathBytes] = "untouched";
    ASSERT_FALSE(parse_uninstall_log(log.data(), length, folder, read)) << "length " << length;
    EXPECT_STREQ(read.product_name, "earlier");
    EXPECT_TRUE(read.installed_files.empty());
    EXPECT_STREQ(folder, "untouched");
  }
}

TEST(UninstallLog, OversizedCountsFail) {
  std::vector<uint8_t> log;
  ASSERT_TRUE(build_uninstall_log(installed(), log));
  // The three offsets are the file count, the program-menu count and the final quick-launch count.
  // Records for 0x40000000 entries cannot fit in 2540 bytes, so each must make the parse fail.
  for (size_t count_offset : {size_t{0x1A4}, size_t{0x1A8 + 800}, log.size() - 4}) {
    std::vector<uint8_t> bad = log;
    installer::store_u32(bad.data() + count_offset, 0x40000000);
    InstallSettings read;
    char folder[kPathBytes];
    EXPECT_FALSE(parse_uninstall_log(bad.data(), bad.size(), folder, read)) << count_offset;
  }
}

TEST(UninstallLog, FileNamesLeadingOutOfTheInstallFolderFailTheLog) {
  // The removal joins each name to the install folder: a log naming any other place is
  // damaged, whatever else it holds.
  std::vector<uint8_t> log;
  ASSERT_TRUE(build_uninstall_log(installed(), log));
  for (const char* name : {"..\\boot.ini", "lib/../../boot.ini", "C:\\boot.ini", "\\boot.ini",
                           "boot.ini:x", "NUL", ".. \\boot.ini", ""}) {
    std::vector<uint8_t> bad = log;
    // This is the fourth file-name field, 0x1A8 + 300. It is zeroed first so the substituted name
    // ends with a NUL inside its 100 bytes; the empty name must be refused too.
    const size_t field = 0x1A8 + 3 * 100;
    std::fill(bad.begin() + field, bad.begin() + field + 100, 0);
    std::memcpy(bad.data() + field, name, std::strlen(name));
    InstallSettings read;
    char folder[kPathBytes] = "untouched";
    EXPECT_FALSE(parse_uninstall_log(bad.data(), bad.size(), folder, read)) << name;
    EXPECT_TRUE(read.installed_files.empty()) << name;
  }
}

TEST(UninstallLog, WriterRefusesInconsistentSettings) {
  std::vector<uint8_t> log;
  InstallSettings fewer_files = installed();
  // This leaves 7 entries against a file_count of 8.
  fewer_files.installed_files.pop_back();
  EXPECT_FALSE(build_uninstall_log(fewer_files, log));
  InstallSettings unterminated = installed();
  // Fills every byte of the desktop link path, so the field has no terminating NUL.
  std::memset(unterminated.desktop_links[0].path, 'x', kPathBytes);
  EXPECT_FALSE(build_uninstall_log(unterminated, log));
}

TEST(UninstallerImage, OnlyTheAlignedPairIsRewritten) {
  // The image holds 64 filler bytes and two copies of the setup marker. Only the one at 24 is
  // 4-byte aligned and followed by the offset passed to the call.
  std::vector<uint8_t> image(64, 0x90);
  installer::store_u32(image.data() + 5, installer::kSetupMarker);   // an instruction operand
  installer::store_u32(image.data() + 24, installer::kSetupMarker);  // the StubConfig pair
  installer::store_u32(image.data() + 28, 4096);
  installer::UninstallerImage prepared;
  ASSERT_TRUE(prepare_uninstaller_image(image.data(), image.size(), installer::kSetupMarker, 4096,
                                        prepared));
  // prepared.pair points at the rewritten pair: the marker is replaced by kUninstallMarker and the
  // offset word is kept.
  EXPECT_EQ(prepared.pair_offset, 24u);
  EXPECT_EQ(installer::load_u32(prepared.pair), installer::kUninstallMarker);
  EXPECT_EQ(installer::load_u32(prepared.pair + 4), 4096u);
}

TEST(UninstallerImage, ImagesWithoutTheBuilderPairAreRefused) {
  struct Case {
    const char* what;
    size_t marker_offset;
    uint32_t following_word;
    size_t length;
  };
  // Each case breaks one condition of the pair: 4-byte alignment, an offset word equal to the 4096
  // passed in, or room for that word within length.
  const Case cases[] = {
      {"marker only unaligned", 6, 4096, 64},
      {"aligned marker naming another offset", 8, 512, 64},
      {"marker in the last word, no room for the offset", 60, 0, 64},
  };
  for (const Case& c : cases) {
    // The buffer is 68 bytes so the last case can store its following word at 64, while the call
    // is told the image has only 64 bytes.
    std::vector<uint8_t> image(68, 0);
    installer::store_u32(image.data() + c.marker_offset, installer::kSetupMarker);
    installer::store_u32(image.data() + c.marker_offset + 4, c.following_word);
    installer::UninstallerImage prepared;
    EXPECT_FALSE(prepare_uninstaller_image(image.data(), c.length, installer::kSetupMarker, 4096,
                                           prepared))
        << c.what;
  }
}

}  // namespace
