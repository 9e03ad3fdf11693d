// The wizard's form of the install worker on a real progress page: detail lines, the
// bar's range and steps, and the Abort/Retry/Ignore question for a file that cannot be
// created, answered the way a person would.
#include "engine/wizard_install.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "../installer_system/message_box_closer.h"
#include "engine/install_settings.h"
#include "engine/install_worker.h"
#include "engine/package_reader.h"
#include "progress_page_window.h"
#include "setup_fixture.h"

namespace workers_test {
namespace {

using installer::install_settings;

// Each test runs `build()` before `install()`. `build()` writes setup.exe into the scratch folder
// and loads the package's settings into the global `install_settings()`. `install()` then reads
// that same file at `built_.package_offset()` and feeds its lines to `page_`. Calling `install()`
// without a matching `build()` would run a stale setup.exe against settings from another package.
class WizardInstall : public ::testing::Test {
 protected:
  // The default package has two files. Tests that need a third file call `build()` again, which
  // rewrites setup.exe and resets the settings.
  void SetUp() override { build({}); }

  // The package: panecast.exe, then `middle`, then lib\codec.dll.
  void build(const std::vector<package_builder::PackageFile>& middle) {
    // The first file is always panecast.exe, so `middle` files start at index 1. With one middle
    // file, `installed_files` has 3 entries and the middle one is `[1]`.
    std::vector<package_builder::PackageFile> files = {{"panecast.exe", noise(3000, 1)}};
    files.insert(files.end(), middle.begin(), middle.end());
    files.push_back({"lib\\codec.dll", noise(500, 2)});
    std::string error;
    ASSERT_TRUE(build_setup("product_name = Panecast\nversion = v3.0\nmain_exe = panecast.exe\n",
                            files, built_, error))
        << error;
    setup_path_ = scratch_.path() / "setup.exe";
    WriteBytes(setup_path_, built_.setup);
    // The global settings are cleared before the read, so files, links or a folder from a previous
    // `build()` in the same test cannot carry over.
    install_settings() = installer::InstallSettings{};
    ASSERT_TRUE(installer::read_package_from(setup_path_.string().c_str(),
                                             built_.package_offset(), install_settings()));
    // The folder is written after the read, so whatever the read put in `install_dir` is replaced
    // by the scratch folder.
    std::strcpy(install_settings().install_dir, dir_.string().c_str());
  }

  // Runs after every test, pass or fail, clearing the product by its name and main program.
  void TearDown() override { forget_product("Panecast", "panecast"); }

  bool install() {
    const std::string path = setup_path_.string();
    // The worker reads the package from the built file at its offset. `WizardInstallFeedback`
    // turns the worker's steps and questions into page lines, bar steps and message boxes.
    installer::SetupProgramFile program{path.c_str(), built_.package_offset(),
                                        installer::kSetupMarker};
    installer::WizardInstallFeedback feedback(page_.report());
    return installer::run_install(program, feedback);
  }

  // The full wide path under the install folder, as the failure lines print it.
  std::wstring at(const std::string& relative) const { return widen((dir_ / relative).string()); }

  ScratchFolder scratch_{"wizard_install"};
  fs::path dir_ = scratch_.path() / "Product";
  fs::path setup_path_;
  BuiltSetup built_;
  ProgressPageWindow page_;
};

TEST_F(WizardInstall, ShowsEachStepAndEndsAtTheTopOfTheBar) {
  ASSERT_TRUE(install());
  // The output-folder and create-folder lines end with a backslash, so the expected folder text
  // carries one.
  const std::wstring dir = widen(dir_.string()) + L"\\";
  // Copy lines show the bare file name. The create-folder line for lib comes just before the first
  // file inside it.
  EXPECT_EQ(page_.lines(), (std::vector<std::wstring>{
                               L"输出目录：" + dir,
                               L"复制文件：panecast.exe",
                               L"创建目录：" + dir + L"lib\\",
                               L"复制文件：codec.dll",
                               L"创建卸载程序：" + dir + L"Uninstall.exe",
                               L"写入注册表",
                               // The package carries none of the components.
                               L"注册控件失败！",
                               L"已完成"}));
  // One step per package file plus a fixed 100: two files give 102, and the bar ends full.
  EXPECT_EQ(page_.upper(), 2 + 100);
  EXPECT_EQ(page_.position(), 2 + 100);
  EXPECT_EQ(ReadBytes(dir_ / "lib" / "codec.dll"), noise(500, 2));
}

// A name the file system refuses: the file cannot be created, though nothing is there.
const package_builder::PackageFile kUncreatable = {"bad?.txt", {1, 2}};

TEST_F(WizardInstall, IgnoredFileIsSkippedButStaysInTheLog) {
  // Three files now: panecast.exe, bad?.txt, lib\codec.dll.
  build({kUncreatable});
  {
    // `run_install` is called on the test thread, so the question box appears on this thread and
    // the closer answers Ignore. The block scope ends the closer before the page is read.
    installer::MessageBoxCloser closer(GetCurrentThreadId(), IDIGNORE);
    ASSERT_TRUE(install());
    ASSERT_TRUE(closer.Seen().found);
    EXPECT_EQ(closer.Seen().buttons, (std::vector<int>{IDABORT, IDRETRY, IDIGNORE}));
  }
  const std::vector<std::wstring> lines = page_.lines();
  ASSERT_GE(lines.size(), 3u);
  EXPECT_EQ(lines[2], L"已跳过：bad?.txt");
  EXPECT_EQ(lines.back(), L"已完成");
  // The skipped file stays in `installed_files` at its package position, so the uninstaller's list
  // still names it.
  ASSERT_EQ(install_settings().installed_files.size(), 3u);
  EXPECT_STREQ(install_settings().installed_files[1].name, "bad?.txt");
  EXPECT_EQ(ReadBytes(dir_ / "lib" / "codec.dll"), noise(500, 2));
}

TEST_F(WizardInstall, AbortStopsWithoutUndoingOrWritingTheUninstaller) {
  build({kUncreatable});
  {
    installer::MessageBoxCloser closer(GetCurrentThreadId(), IDABORT);
    // Abort makes `run_install` return false. The failure line is the last one: nothing after it
    // runs.
    EXPECT_FALSE(install());
    ASSERT_TRUE(closer.Seen().found);
  }
  EXPECT_EQ(page_.lines().back(), L"无法写入：" + at("bad?.txt"));
  EXPECT_EQ(ReadBytes(dir_ / "panecast.exe"), noise(3000, 1)) << "no rollback";
  // lib\codec.dll comes after the aborted file, so its folder is never made.
  EXPECT_FALSE(fs::exists(dir_ / "lib"));
  EXPECT_FALSE(fs::exists(dir_ / "Uninstall.exe"));
}

TEST_F(WizardInstall, DestinationThatCannotBeOpenedStopsAsInUse) {
  // A folder in the file's place cannot be opened exclusively, like a file held open.
  fs::create_directories(dir_ / "lib" / "codec.dll");
  {
    // This failure offers only OK, not the Abort/Retry/Ignore question.
    installer::MessageBoxCloser closer(GetCurrentThreadId(), IDOK);
    EXPECT_FALSE(install());
    ASSERT_TRUE(closer.Seen().found);
    EXPECT_EQ(closer.Seen().buttons, (std::vector<int>{IDOK}));
  }
  EXPECT_EQ(page_.lines().back(), L"无法写入：" + at("lib\\codec.dll"));
}

TEST_F(WizardInstall, CorruptStreamIsReportedAndItsFileDeleted) {
  // Flips one byte inside the first file's compressed stream. The whole setup.exe is rewritten so
  // `install()` reads the damaged copy.
  built_.setup[stream_offset(built_, 0) + 30] ^= 0xFF;
  WriteBytes(setup_path_, built_.setup);
  {
    installer::MessageBoxCloser closer(GetCurrentThreadId(), IDOK);
    EXPECT_FALSE(install());
    ASSERT_TRUE(closer.Seen().found);
    // The box text is code page 936 bytes and is widened before the search.
    EXPECT_NE(from_936(closer.Seen().text).find(L"解压缩失败"), std::wstring::npos);
  }
  EXPECT_EQ(page_.lines().back(), L"无法创建：" + at("panecast.exe"));
  // The partly written destination file is deleted after the failed decompression.
  EXPECT_FALSE(fs::exists(dir_ / "panecast.exe"));
}

}  // namespace
}  // namespace workers_test
