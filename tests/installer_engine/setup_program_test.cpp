// The setup program's own files under Wine: a setup program assembled by the package
// builder from the real installer image, its package read back, the uninstaller written
// from it and its log read back.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "child_process.h"
#include "engine/field_cursor.h"
#include "engine/package_format.h"
#include "engine/package_reader.h"
#include "engine/uninstaller_file.h"
#include "package_builder.h"
#include "test_files.h"

namespace fs = std::filesystem;
using installer::InstallSettings;
using panecast_test::ProgramFolder;
using panecast_test::ReadBytes;
using panecast_test::WriteBytes;

namespace {

// The program's exit code, or 0xDEAD when it did not start or end.
DWORD run(const std::string& command_line) {
  const panecast_test::ChildProcess program(command_line);
  // The wait is up to 30 seconds, so 0xDEAD also marks a program still running at that point.
  return program.WaitForExit(30000) ? program.exit_code() : 0xDEAD;
}

// A setup program built from bin/installer.exe with a two-file package, in a folder of
// its own that is removed afterwards.
class SetupProgram : public ::testing::Test {
 protected:
  void SetUp() override {
    char temp[MAX_PATH];
    GetTempPathA(MAX_PATH, temp);
    // The process id keeps test runs in parallel apart. remove_all clears whatever an earlier run
    // with the same id left behind.
    folder_ = fs::path(temp) / ("engine_test_" + std::to_string(GetCurrentProcessId()));
    fs::remove_all(folder_);
    fs::create_directories(folder_ / "Product");

    // The size check stops the test unless a real installer image was read.
    image_ = ReadBytes(ProgramFolder() / "installer.exe");
    ASSERT_GT(image_.size(), 4096u);
    std::string error;
    ASSERT_TRUE(package_builder::read_description(
        "product_name = Panecast\n"
        "version = v3.0.2008.0513\n"
        "main_exe = panecast.exe\n"
        "product_guid = {12345678-1234-1234-1234-123456789ABC}\n"
        "required_space = 1048576\n"
        "menu_folder = Zelnor Panecast\n"
        "menu = Panecast | panecast.exe\n"
        "desktop = Panecast | panecast.exe\n",
        product_, error)) << error;
    // Two files, one in a subfolder, so the file table holds a name with a separator.
    files_ = {{"panecast.exe", std::vector<uint8_t>(30000, 'x')}, {"lib\\panecast.dll", {1, 2, 3}}};
    // setup_ starts as a copy that the builder patches and extends. image_ stays unpatched, with
    // its marker pair still free, for the test that needs it.
    setup_ = image_;
    ASSERT_TRUE(package_builder::build_setup_program(setup_, product_, files_, false, error)) << error;
    setup_path_ = folder_ / "setup.exe";
    WriteBytes(setup_path_, setup_);
  }
  void TearDown() override {
    std::error_code ignored;
    // The error_code overload keeps teardown from throwing when something inside the folder cannot
    // be removed.
    fs::remove_all(folder_, ignored);
  }

  // The builder appends the package right after the image, so the unpatched image's size is where
  // the package starts.
  uint32_t package_offset() const { return static_cast<uint32_t>(image_.size()); }

  fs::path folder_, setup_path_;
  std::vector<uint8_t> image_, setup_;
  InstallSettings product_;
  std::vector<package_builder::PackageFile> files_;
};

TEST_F(SetupProgram, PackageReadsBackIntoTheSettings) {
  InstallSettings settings;
  ASSERT_TRUE(installer::read_package_from(setup_path_.string().c_str(), package_offset(), settings));
  EXPECT_STREQ(settings.product_name, "Panecast");
  EXPECT_STREQ(settings.product_guid, "{12345678-1234-1234-1234-123456789ABC}");
  EXPECT_EQ(settings.required_space, 1048576u);
  EXPECT_TRUE(settings.want_menu_folder);
  EXPECT_STREQ(settings.menu_folder, "Zelnor Panecast");
  // One stored menu entry plus the uninstall entry the reader appends.
  ASSERT_EQ(settings.menu_shortcuts.size(), 2u);
  // String 11 "卸载  %s" in code page 936.
  EXPECT_STREQ(settings.menu_shortcuts[1].name, "\xD0\xB6\xD4\xD8  Panecast");
  EXPECT_STREQ(settings.menu_shortcuts[1].target, "Uninstall.exe");
  EXPECT_TRUE(settings.want_desktop_icon);
  EXPECT_FALSE(settings.want_start_menu_icon);
  // Neither the license text nor the Programs folder comes from the description, yet both must be
  // filled, and the folder must end in a backslash.
  EXPECT_GT(std::strlen(settings.license_text), 1000u);
  const size_t programs_length = std::strlen(settings.programs_dir);
  ASSERT_GT(programs_length, 3u);
  EXPECT_EQ(settings.programs_dir[programs_length - 1], '\\');

  // The file table starts where the reader says: its count, then the first record's name.
  ASSERT_EQ(settings.file_table_offset, package_offset() + 964 + 244 + 4 + 204 + 4);
  // The offset is the 964-byte header, the menu count with folder and one entry (244), the empty
  // start-menu count (4), one desktop entry (204) and the empty quick-launch count (4). The count
  // read there must match the two entries in files_.
  EXPECT_EQ(installer::load_u32(setup_.data() + settings.file_table_offset), 2u);
  EXPECT_STREQ(reinterpret_cast<const char*>(setup_.data() + settings.file_table_offset + 4),
               "panecast.exe");
}

TEST_F(SetupProgram, TruncatedPackageFailsAndChangesNothing) {
  // 0 keeps no package, 963 stops one byte short of the header, and 964 + 100 stops inside the
  // menu table.
  for (size_t kept : {size_t{0}, size_t{963}, size_t{964 + 100}}) {
    std::vector<uint8_t> cut(setup_.begin(), setup_.begin() + package_offset() + kept);
    WriteBytes(setup_path_, cut);
    InstallSettings settings;
    // This shows whether the failed read touched the settings.
    std::strcpy(settings.product_name, "earlier");
    EXPECT_FALSE(installer::read_package_from(setup_path_.string().c_str(), package_offset(), settings))
        << kept;
    EXPECT_STREQ(settings.product_name, "earlier");
  }
  InstallSettings settings;
  // A missing file must fail like a short one.
  EXPECT_FALSE(installer::read_package_from((folder_ / "missing.exe").string().c_str(),
                                            package_offset(), settings));
}

// Settings as the install worker leaves them for a two-file installation.
InstallSettings installed_into(const fs::path& folder) {
  InstallSettings s;
  std::strcpy(s.product_name, "Panecast");
  std::strcpy(s.version, "v3.0.2008.0513");
  std::strcpy(s.main_exe, "panecast.exe");
  std::strcpy(s.product_guid, "{12345678-1234-1234-1234-123456789ABC}");
  // The installed folder keeps its trailing backslash here; the read-back test drops it.
  std::strcpy(s.install_dir, (folder.string() + "\\").c_str());
  // file_count agrees with the two entries in installed_files.
  s.file_count = 2;
  s.installed_files.resize(2);
  std::strcpy(s.installed_files[0].name, "lib\\panecast.dll");
  std::strcpy(s.installed_files[1].name, "panecast.exe");
  std::strcpy(s.programs_dir, "C:\\Programs\\Zelnor Panecast");
  s.menu_links.resize(1);
  std::strcpy(s.menu_links[0].path, "C:\\Programs\\Zelnor Panecast\\Panecast.lnk");
  return s;
}

TEST_F(SetupProgram, UninstallerDiffersOnlyInTheMarkerAndCarriesTheLog) {
  const fs::path product = folder_ / "Product";
  const fs::path uninstaller = product / "Uninstall.exe";
  const InstallSettings installed = installed_into(product);
  ASSERT_TRUE(installer::write_uninstaller_with(uninstaller.string().c_str(), setup_.data(),
                                                package_offset(), installer::kSetupMarker,
                                                package_offset(), installed));

  const std::vector<uint8_t> written = ReadBytes(uninstaller);
  // The uninstaller must be the image part of setup_ followed by a log of fixed length, whose
  // parts the sum spells out.
  ASSERT_EQ(written.size(), package_offset() + 424 + 200 + 4 + 260 + 260 + 12);
  std::vector<size_t> differing;
  for (size_t i = 0; i < package_offset(); ++i) {
    if (written[i] != setup_[i]) differing.push_back(i);
  }
  ASSERT_FALSE(differing.empty());
  // All changed bytes lie within one aligned word, the marker, now kUninstallMarker. The word
  // after it keeps the package offset the builder wrote.
  EXPECT_EQ(differing.front() % 4, 0u);
  EXPECT_LE(differing.back() - differing.front(), 3u) << "only the marker word changes";
  EXPECT_EQ(installer::load_u32(written.data() + differing.front()), installer::kUninstallMarker);
  EXPECT_EQ(installer::load_u32(written.data() + differing.front() + 4), package_offset());
  // The log opens with the product name.
  EXPECT_STREQ(reinterpret_cast<const char*>(written.data() + package_offset()), "Panecast");

  // Read back with the folder in other letter case and without the trailing backslash.
  InstallSettings read;
  std::string other_case = product.string();
  // CharUpperA changes the case in place. Together with the missing trailing backslash, this means
  // the reader must compare the folder ignoring both differences.
  CharUpperA(other_case.data());
  ASSERT_NE(other_case, product.string());
  std::strcpy(read.install_dir, other_case.c_str());
  // Only the offset is passed in. The folder to check comes from install_dir, and the read must
  // accept it against the folder the log records.
  ASSERT_TRUE(installer::read_uninstall_log_at(package_offset(), read));
  EXPECT_STREQ(read.main_exe, "panecast.exe");
  ASSERT_EQ(read.installed_files.size(), 2u);
  EXPECT_STREQ(read.installed_files[0].name, "lib\\panecast.dll");
  EXPECT_STREQ(read.programs_dir, "C:\\Programs\\Zelnor Panecast");
  ASSERT_EQ(read.menu_links.size(), 1u);
  EXPECT_STREQ(read.menu_links[0].path, "C:\\Programs\\Zelnor Panecast\\Panecast.lnk");
}

TEST_F(SetupProgram, MovedUninstallerIsRefused) {
  const fs::path product = folder_ / "Product";
  ASSERT_TRUE(installer::write_uninstaller_with((product / "Uninstall.exe").string().c_str(),
                                                setup_.data(), package_offset(),
                                                installer::kSetupMarker, package_offset(),
                                                installed_into(product)));
  const fs::path moved = folder_ / "Moved";
  fs::create_directories(moved);
  // A byte-identical copy elsewhere still records Product in its log, so reading it with
  // install_dir set to Moved must fail.
  fs::copy_file(product / "Uninstall.exe", moved / "Uninstall.exe");
  InstallSettings read;
  std::strcpy(read.install_dir, moved.string().c_str());
  EXPECT_FALSE(installer::read_uninstall_log_at(package_offset(), read));
  // The refused read fills no file list.
  EXPECT_TRUE(read.installed_files.empty());
}

TEST_F(SetupProgram, UninstallerIsNotWrittenFromAnImageWithoutItsPair) {
  const fs::path target = folder_ / "Product" / "Uninstall.exe";
  // installer.exe itself: its package_offset word is still 0, not the offset asked for.
  EXPECT_FALSE(installer::write_uninstaller_with(target.string().c_str(), image_.data(),
                                                 image_.size(), installer::kSetupMarker,
                                                 package_offset(), installed_into(target.parent_path())));
  // The check against the offset happens before the target file is created.
  EXPECT_FALSE(fs::exists(target)) << "nothing is written when the checks fail";
}

TEST_F(SetupProgram, LogFolderPathPastTheLimitIsRefused) {
  InstallSettings read;
  // 3 + 250 = 253 characters. Joined with a separator and Uninstall.exe that would be 267, past
  // the 259 characters join_path accepts.
  std::strcpy(read.install_dir, (std::string("C:\\") + std::string(250, 'a')).c_str());
  EXPECT_FALSE(installer::read_uninstall_log_at(package_offset(), read));
}

TEST(SetupEntry, ProgramWithoutPackageEndsWithMinusOne) {
  const std::string installer = (ProgramFolder() / "installer.exe").string();
  // The bare installer carries no package and must end with -1, seen through the unsigned DWORD.
  EXPECT_EQ(run("\"" + installer + "\""), static_cast<DWORD>(-1));
}

TEST_F(SetupProgram, SilentRunWithoutWindowHandleEndsAtOnce) {
  for (const char* arguments : {" -d x 0", " -D x notanumber"}) {
    // A literal 0 and text that is not a number both give no usable window handle. Each run must
    // end with 0 instead of waiting.
    EXPECT_EQ(run("\"" + setup_path_.string() + "\"" + arguments), 0u) << arguments;
  }
}

}  // namespace
