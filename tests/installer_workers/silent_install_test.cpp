// The built setup program run with "-d" under Wine, driven the way a driving program
// does it: this test owns the window whose handle is on the command line, collects every
// WM_COPYDATA status in order, and then looks at the install folder on its own.
#include <windows.h>
#include <shlobj.h>
#include <shlwapi.h>

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "../installer_integration/readback.h"
#include "engine/field_cursor.h"
#include "setup_fixture.h"

namespace workers_test {
namespace {

using installer::load_u32;
using installer::read_text;

// One WM_COPYDATA message as the test received it: the code from dwData, the text converted from
// its bytes, and whether the bytes ended in a NUL.
struct Status {
  uint32_t code;
  std::wstring text;
  bool terminated;  // cbData counted the NUL, and it was there
};

// Where DriverProc appends each status. DriverProc reads it without a null check, so it must point
// at a live vector whenever the driver window can receive WM_COPYDATA. Driver sets it after
// creating its window and clears it only after destroying that window.
std::vector<Status>* g_received = nullptr;

LRESULT CALLBACK DriverProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  if (message == WM_COPYDATA) {
    const auto* record = reinterpret_cast<const COPYDATASTRUCT*>(lparam);
    const char* bytes = static_cast<const char*>(record->lpData);
    const size_t size = record->cbData;
    // A zero-length record counts as unterminated and is never indexed. Example: cbData 5 holding
    // "abcd\0" gives terminated true and converts only the 4 bytes before the NUL.
    const bool terminated = size > 0 && bytes[size - 1] == '\0';
    // Statuses are appended in arrival order, so the expected lists below compare sequences, not
    // sets.
    g_received->push_back({static_cast<uint32_t>(record->dwData),
                           from_936(std::string(bytes, terminated ? size - 1 : size)),
                           terminated});
    // TRUE tells the sender the data was taken.
    return TRUE;
  }
  return DefWindowProcA(window, message, wparam, lparam);
}

// Owns the receiving window and runs the setup program while dispatching its messages.
class Driver {
 public:
  Driver() {
    WNDCLASSA window_class = {};
    window_class.lpfnWndProc = DriverProc;
    window_class.hInstance = GetModuleHandleA(nullptr);
    window_class.lpszClassName = "SilentInstallDriver";
    // Each fixture constructs a Driver, so this runs once per test. A repeat registration of an
    // existing class name fails, but the class registered the first time stays usable by
    // CreateWindowA.
    RegisterClassA(&window_class);
    // Hidden 10x10 top-level window; it only needs a handle that another process can send
    // WM_COPYDATA to.
    window_ = CreateWindowA("SilentInstallDriver", "", WS_OVERLAPPED, 0, 0, 10, 10, nullptr,
                            nullptr, window_class.hInstance, nullptr);
    g_received = &received_;
  }
  ~Driver() {
    DestroyWindow(window_);
    g_received = nullptr;
  }

  std::string handle_text() const {
    // The handle goes on the child's command line as a decimal number of its pointer-sized value.
    return std::to_string(reinterpret_cast<uintptr_t>(window_));
  }

  // Runs `program` with `arguments`, dispatching messages until it ends; its exit code, or
  // 0xDEAD when it did not start or end.
  DWORD run(const fs::path& program, const std::string& arguments) {
    // Each run starts with an empty list, so received() only ever shows the latest run.
    received_.clear();
    const ChildProcess setup("\"" + program.string() + "\" " + arguments);
    // Waits at most 60 seconds while dispatching, so the child's WM_COPYDATA sends are handled and
    // do not block it. 0xDEAD is never 0, so a run that did not start or end fails every ASSERT_EQ
    // against 0 below.
    return setup.WaitForExitDispatching(60000) ? setup.exit_code() : 0xDEAD;
  }

  const std::vector<Status>& received() const { return received_; }

 private:
  HWND window_ = nullptr;
  std::vector<Status> received_;
};

// Wraps a path in double quotes so folders with spaces stay one argument.
std::string quoted(const fs::path& path) { return "\"" + path.string() + "\""; }

const char kUninstallRoot[] = "Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\";
const char kRunKey[] = "Software\\Microsoft\\Windows\\CurrentVersion\\Run";
// The package description every SilentInstall test builds from. default_folder is the folder
// ArgumentCountPicksTheFolder expects below Program Files.
const char kDescription[] =
    "product_name = Panecast\n"
    "version = v3.0.2008.0513\n"
    "default_folder = Zelnor\\WorkersTest\n"
    "main_exe = panecast.exe\n"
    "product_guid = {12345678-1234-1234-1234-123456789ABC}\n";

class SilentInstall : public ::testing::Test {
 protected:
  void SetUp() override {
    // Uninstall.exe is packaged on purpose, to show that the written uninstaller replaces the
    // packaged file of that name. The two subfolder files make the worker report folder creation.
    files_ = {{"panecast.exe", noise(30000, 1)},
              {"lib\\panecast.dll", noise(9000, 2)},
              {"doc\\guide\\readme.txt", std::vector<uint8_t>(5000, 'r')},
              {"Uninstall.exe", noise(700, 3)}};
    // Builds the setup from files_. Tests that change files_ call rebuild() again.
    rebuild();
  }

  void rebuild() {
    std::string error;
    // ASSERT_TRUE in a void helper only returns from rebuild, but gtest still marks the test
    // failed. The builder's error text is shown with the failure.
    ASSERT_TRUE(build_setup(kDescription, files_, built_, error)) << error;
    WriteBytes(setup_path(), built_.setup);
  }

  void TearDown() override { forget_product("Panecast", "panecast"); }

  fs::path setup_path() const { return scratch_.path() / "setup.exe"; }
  std::string silent_arguments(const fs::path& folder) const {
    // Five arguments after the program: "-d", "x", the window handle, "y", and the quoted install
    // folder. With exactly five, the fifth picks the folder.
    return "-d x " + driver_.handle_text() + " y " + quoted(folder);
  }

  ScratchFolder scratch_{"silent_install"};
  Driver driver_;
  BuiltSetup built_;
  std::vector<package_builder::PackageFile> files_;
};

void expect_statuses(const std::vector<Status>& got,
                     const std::vector<std::pair<uint32_t, std::wstring>>& want) {
  // ASSERT, not EXPECT, so the loop below never indexes past the shorter list.
  ASSERT_EQ(got.size(), want.size());
  for (size_t i = 0; i < want.size(); ++i) {
    EXPECT_EQ(got[i].code, want[i].first) << "status " << i;
    EXPECT_EQ(got[i].text, want[i].second) << "status " << i;
    // Every status must carry its NUL within cbData, not only well-formed text.
    EXPECT_TRUE(got[i].terminated) << "status " << i;
  }
}

TEST_F(SilentInstall, InstallsEveryFileWritesTheUninstallerAndReportsEachStep) {
  const fs::path folder = scratch_.path() / "Product";
  ASSERT_EQ(driver_.run(setup_path(), silent_arguments(folder)), 0u);

  // Statuses show the folder with a trailing backslash, so every expected path is built on this
  // prefix.
  const std::wstring dir = widen(folder.string()) + L"\\";
  expect_statuses(driver_.received(),
                  {{0x010000, L"正在检测您的操作系统。。。"},
                   {0x020000, L"正在检测您的IE浏览器。。。"},
                   {0x030000, L"正在检测您的配置。。。"},
                   {0x050001, L"输出目录：" + dir},
                   {0x050003, L"复制文件：" + dir + L"panecast.exe"},
                   {0x050002, L"创建目录：" + dir + L"lib\\"},
                   {0x050003, L"复制文件：" + dir + L"lib\\panecast.dll"},
                   {0x050002, L"创建目录：" + dir + L"doc\\guide\\"},
                   {0x050003, L"复制文件：" + dir + L"doc\\guide\\readme.txt"},
                   {0x050003, L"复制文件：" + dir + L"Uninstall.exe"},
                   {0x050005, L"创建卸载程序：" + dir + L"Uninstall.exe"},
                   {0x050006, L"写入注册表"},
                   // The package carries none of the components.
                   {0x05010A, L"注册控件失败！"},
                   {0x000000, L"已完成"}});

  // Each packaged file must arrive byte for byte. Uninstall.exe is skipped because it is checked
  // as the written uninstaller below.
  for (const auto& file : files_) {
    if (file.name == "Uninstall.exe") continue;
    std::string relative = file.name;
    // Backslashes in package names become '/' before joining them to the folder path.
    for (char& c : relative) c = c == '\\' ? '/' : c;
    EXPECT_EQ(ReadBytes(folder / relative), file.content) << file.name;
  }

  // The package's own "Uninstall.exe" was replaced by the written uninstaller: the
  // setup image but for the marker word, hidden, with the log right after the image.
  const fs::path uninstaller = folder / "Uninstall.exe";
  EXPECT_TRUE(GetFileAttributesA(uninstaller.string().c_str()) & FILE_ATTRIBUTE_HIDDEN);
  const std::vector<uint8_t> written = ReadBytes(uninstaller);
  const uint32_t offset = built_.package_offset();
  // Log layout past the image: 0x1A8 (424) bytes of header fields, 4 names of 100 bytes each, a
  // 4-byte count, a 260-byte path, and three 4-byte counts (12).
  ASSERT_EQ(written.size(), offset + 424 + 4 * 100 + 4 + 260 + 12);
  std::vector<size_t> differing;
  // Only the image part up to the package offset is compared with the built setup; the log that
  // follows is checked field by field.
  for (size_t i = 0; i < offset; ++i) {
    if (written[i] != built_.setup[i]) differing.push_back(i);
  }
  ASSERT_FALSE(differing.empty());
  // All differing bytes must lie within one 4-byte span. Example: differences at 0x1235 and 0x1237
  // give a span of 2.
  EXPECT_LE(differing.back() - differing.front(), 3u) << "only the marker word changes";
  // Rounds the first differing index down to a multiple of 4 to read the whole word. Example:
  // 0x1235 & ~3 is 0x1234.
  EXPECT_EQ(load_u32(&written[differing.front() & ~size_t{3}]), 0x87654321u);

  const uint8_t* log = written.data() + offset;
  // Header fields are 40 bytes apart: name at 0, version at 0x28, main exe at 0x50, guid at 0x78.
  EXPECT_STREQ(reinterpret_cast<const char*>(log), "Panecast");
  EXPECT_STREQ(reinterpret_cast<const char*>(log + 0x28), "v3.0.2008.0513");
  EXPECT_STREQ(reinterpret_cast<const char*>(log + 0x50), "panecast.exe");
  EXPECT_STREQ(reinterpret_cast<const char*>(log + 0x78), "{12345678-1234-1234-1234-123456789ABC}");
  // The folder field starts at 0xA0 and runs 260 bytes to the file count at 0x1A4. It holds the
  // folder without the trailing backslash the statuses show.
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(log + 0xA0)), folder.string());
  // The count is 4, because all four packaged names are logged, Uninstall.exe included. Names
  // follow in package order, 100 bytes each.
  ASSERT_EQ(load_u32(log + 0x1A4), 4u);
  for (size_t i = 0; i < files_.size(); ++i) {
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(log + 0x1A8 + 100 * i)), files_[i].name);
  }
  const uint8_t* lists = log + 0x1A8 + 400;
  // kDescription declares no shortcuts, so the menu count at lists+0 and the counts at +264, +268
  // and +272 are all zero.
  EXPECT_EQ(load_u32(lists), 0u) << "no program-menu shortcuts";
  EXPECT_EQ(load_u32(lists + 264), 0u);
  EXPECT_EQ(load_u32(lists + 268), 0u);
  EXPECT_EQ(load_u32(lists + 272), 0u);
}

TEST_F(SilentInstall, ArgumentCountPicksTheFolder) {
  // Three or four arguments after the program: the package's default folder below
  // Program Files; exactly five: the fifth.
  char program_files[MAX_PATH] = "";
  HKEY key = nullptr;
  ASSERT_EQ(RegOpenKeyExA(HKEY_LOCAL_MACHINE, "Software\\Microsoft\\Windows\\CurrentVersion", 0,
                          KEY_QUERY_VALUE, &key),
            ERROR_SUCCESS);
  // One byte is held back so the buffer stays NUL-terminated even when the stored value has no
  // terminator of its own.
  DWORD size = sizeof program_files - 1;
  RegQueryValueExA(key, "ProgramFilesDir", nullptr, nullptr,
                   reinterpret_cast<BYTE*>(program_files), &size);
  RegCloseKey(key);
  // Built from default_folder in kDescription, joined below the registry's ProgramFilesDir.
  const fs::path default_folder = fs::path(program_files) / "Zelnor" / "WorkersTest";
  const fs::path given = scratch_.path() / "Given";
  struct Case {
    std::string arguments;
    fs::path expected;
  };
  // "-D x handle" is three arguments and is also in upper case; adding "y" makes four. Both fall
  // back to the default folder. Only the five-argument form uses the given folder.
  const Case cases[] = {
      {"-D x " + driver_.handle_text(), default_folder},
      {"-d x " + driver_.handle_text() + " y", default_folder},
      {silent_arguments(given), given},
  };
  for (const Case& c : cases) {
    std::error_code ignored;
    // Both candidate folders are emptied before each case, so a file found afterwards was written
    // by this run.
    fs::remove_all(default_folder, ignored);
    fs::remove_all(given, ignored);
    ASSERT_EQ(driver_.run(setup_path(), c.arguments), 0u);
    ASSERT_FALSE(driver_.received().empty());
    // The last status of a finished run has code 0.
    EXPECT_EQ(driver_.received().back().code, 0u) << c.arguments;
    EXPECT_EQ(ReadBytes(c.expected / "panecast.exe"), files_[0].content) << c.arguments;
    // The written uninstaller is left hidden; its attribute is set back to normal before the
    // folder is removed.
    SetFileAttributesA((c.expected / "Uninstall.exe").string().c_str(), FILE_ATTRIBUTE_NORMAL);
    fs::remove_all(c.expected, ignored);
  }
}

TEST_F(SilentInstall, CorruptStreamDeletesItsFileAndStops) {
  // Flips one byte 40 bytes into the second record's stream, the one for lib\panecast.dll. That
  // file is reported at 0x050102 and the run stops there.
  built_.setup[stream_offset(built_, 1) + 40] ^= 0xFF;
  WriteBytes(setup_path(), built_.setup);
  const fs::path folder = scratch_.path() / "Product";
  // The exit code is still 0 on a failed install; the failure shows only in the last status.
  ASSERT_EQ(driver_.run(setup_path(), silent_arguments(folder)), 0u);

  const auto& got = driver_.received();
  ASSERT_FALSE(got.empty());
  EXPECT_EQ(got.back().code, 0x050102u);
  EXPECT_EQ(got.back().text, L"无法创建：" + widen((folder / "lib\\panecast.dll").string()));
  EXPECT_TRUE(fs::exists(folder / "panecast.exe")) << "nothing already written is undone";
  EXPECT_FALSE(fs::exists(folder / "lib" / "panecast.dll"));
  EXPECT_FALSE(fs::exists(folder / "doc"));
  EXPECT_FALSE(fs::exists(folder / "Uninstall.exe"));
}

TEST_F(SilentInstall, TruncatedPackageFailsCleanly) {
  // Cut inside the third record's stream: that file fails; cut inside the second
  // record's name: the package cannot be read on.
  const std::pair<size_t, uint32_t> cases[] = {{stream_offset(built_, 2) + 10, 0x050102u},
                                               {stream_offset(built_, 1) - 60, 0x050101u}};
  for (const auto& [cut, status] : cases) {
    std::vector<uint8_t> truncated(built_.setup.begin(), built_.setup.begin() + cut);
    WriteBytes(setup_path(), truncated);
    // Each cut gets its own folder, so files from one case cannot satisfy or spoil the next.
    const fs::path folder = scratch_.path() / ("Cut" + std::to_string(cut));
    ASSERT_EQ(driver_.run(setup_path(), silent_arguments(folder)), 0u);
    ASSERT_FALSE(driver_.received().empty());
    EXPECT_EQ(driver_.received().back().code, status) << cut;
    // Neither truncated run may write the uninstaller.
    EXPECT_FALSE(fs::exists(folder / "Uninstall.exe"));
  }
}

TEST_F(SilentInstall, FileHeldOpenStopsWithTheInUseStatus) {
  const fs::path folder = scratch_.path() / "Product";
  fs::create_directories(folder / "lib");
  const fs::path held = folder / "lib" / "panecast.dll";
  WriteBytes(held, {1, 2, 3});
  // Share mode 0 opens the file exclusively, so the setup cannot open it for writing while this
  // handle lives.
  HANDLE open = CreateFileA(held.string().c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0,
                            nullptr);
  ASSERT_NE(open, INVALID_HANDLE_VALUE);
  // A read-only file that nobody holds is overwritten.
  WriteBytes(folder / "panecast.exe", {9});
  SetFileAttributesA((folder / "panecast.exe").string().c_str(), FILE_ATTRIBUTE_READONLY);

  const DWORD code = driver_.run(setup_path(), silent_arguments(folder));
  // Closed right after the run and before any ASSERT, so a failing assertion cannot leave the
  // handle open.
  CloseHandle(open);
  ASSERT_EQ(code, 0u);
  ASSERT_FALSE(driver_.received().empty());
  // 0x050103 is the in-use status, distinct from 0x050102 for a path that cannot be created.
  EXPECT_EQ(driver_.received().back().code, 0x050103u);
  EXPECT_EQ(driver_.received().back().text, L"无法写入：" + widen(held.string()));
  EXPECT_EQ(ReadBytes(folder / "panecast.exe"), files_[0].content);
  // The held file keeps its three bytes; the setup did not replace it another way.
  EXPECT_EQ(ReadBytes(held), (std::vector<uint8_t>{1, 2, 3}));
}

TEST_F(SilentInstall, PathsPastTheLimitAreRefusedAndReported) {
  // A folder that leaves no room for "Uninstall.exe" below it, and one that does not
  // fit the install-folder field at all, are refused before anything is made.
  const size_t base = scratch_.path().string().size() + 1;
  for (size_t length : {size_t{250}, size_t{300}}) {
    const fs::path deep = scratch_.path() / std::string(length - base, 'd');
    ASSERT_EQ(driver_.run(setup_path(), silent_arguments(deep)), 0u);
    ASSERT_FALSE(driver_.received().empty());
    EXPECT_EQ(driver_.received().back().code, 0x050102u);
    // Only the folder that fit the field is echoed with a trailing backslash; the 300-character
    // one is echoed as given.
    const std::wstring shown = widen(deep.string()) + (length < 260 ? L"\\" : L"");
    EXPECT_EQ(driver_.received().back().text, L"无法创建：" + shown);
    EXPECT_FALSE(fs::exists(deep));
  }

  // A file whose full path would pass 259 characters stops the run, reported whole.
  const std::string long_name = "lib\\" + std::string(95, 'n');
  files_.insert(files_.begin() + 1, {long_name, {7}});
  rebuild();
  // long_name is 4 + 95 = 99 characters, so room is 259 - 99 - 1 = 159. The folder is the scratch
  // path, a separator and the rest up to room, which makes it 160 characters. Its full file path
  // is then 160 + 1 + 99 = 260.
  const size_t room = 259 - long_name.size() - 1;
  const fs::path folder = scratch_.path() / std::string(room - scratch_.path().string().size(), 'f');
  ASSERT_EQ(driver_.run(setup_path(), silent_arguments(folder)), 0u);
  ASSERT_FALSE(driver_.received().empty());
  EXPECT_EQ(driver_.received().back().code, 0x050102u);
  EXPECT_EQ(driver_.received().back().text,
            L"无法创建：" + widen(folder.string()) + L"\\" + widen(long_name));
  EXPECT_TRUE(fs::exists(folder / "panecast.exe"));
  EXPECT_FALSE(fs::exists(folder / "Uninstall.exe"));
}

TEST_F(SilentInstall, FolderThatIsAVolumeRootIsRefusedAndReported) {
  // Its complete removal later would empty the volume; nothing is installed there.
  // (A quoted argument cannot end in "\\": the runtime would read "\\"" as a quote.)
  const fs::path volume = fs::path(scratch_.path().root_name().string() + "\\");
  std::string climb = scratch_.path().string();
  // Twelve ".." steps reach the drive root from any scratch path up to twelve levels deep.
  for (int i = 0; i < 12; ++i) climb += "\\..";  // past the root stays at the root
  // Appending "." keeps the quoted argument from ending in a backslash while still naming the
  // root.
  for (const std::string& root : {volume.string() + ".", climb}) {
    SCOPED_TRACE(root);
    ASSERT_EQ(driver_.run(setup_path(), silent_arguments(fs::path(root))), 0u);
    ASSERT_FALSE(driver_.received().empty());
    EXPECT_EQ(driver_.received().back().code, 0x050102u);
    EXPECT_EQ(driver_.received().back().text, L"无法创建：" + widen(root));
    EXPECT_FALSE(fs::exists(volume / "panecast.exe"));
    EXPECT_FALSE(fs::exists(volume / "Uninstall.exe"));
  }
}

// What a folder holds (recursively down to `depth` levels): each entry's path, size and
// write time, so that any file made, changed or removed shows.
using Listing = std::map<std::string, std::pair<uintmax_t, fs::file_time_type>>;
// The error_code overloads stop the listing quietly on a missing or unreadable folder, so watched
// shell folders that do not exist add nothing. Folders are recorded with size 0, so only their
// write time counts. Depth 1 lists just the folder's own entries.
void list_into(const fs::path& folder, int depth, Listing& out) {
  std::error_code error;
  for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
    const bool is_folder = it->is_directory(error);
    out[it->path().string()] = {is_folder ? 0 : it->file_size(error), it->last_write_time(error)};
    if (is_folder && depth > 1) list_into(it->path(), depth - 1, out);
  }
}

std::string special_folder(int csidl) {
  char folder[MAX_PATH] = "";
  SHGetFolderPathA(nullptr, csidl, nullptr, 0, folder);
  return folder;
}

TEST_F(SilentInstall, HostilePackageWritesNothingOutsideItsFolders) {
  // Every folder above the install folder (a name may climb to any of them), the working
  // folder (drive-relative names land there) and the shell folders the shortcuts go to.
  const fs::path folder = scratch_.path() / "Product";
  std::vector<std::pair<fs::path, int>> watched;
  // Walks from the scratch folder up to the root. The root is the one path whose parent equals
  // itself, which ends the loop after it is recorded.
  for (fs::path above = scratch_.path(); ; above = above.parent_path()) {
    watched.push_back({above, 1});
    if (above == above.parent_path()) break;
  }
  watched.push_back({fs::current_path(), 1});
  for (int csidl : {CSIDL_COMMON_PROGRAMS, CSIDL_PROGRAMS, CSIDL_COMMON_STARTMENU,
                    CSIDL_STARTMENU, CSIDL_COMMON_DESKTOPDIRECTORY, CSIDL_APPDATA}) {
    // Depth 3 also reaches entries in subfolders two levels down, such as a shortcut folder inside
    // Programs.
    watched.push_back({special_folder(csidl), 3});
  }
  const auto snapshot = [&] {
    Listing listing;
    for (const auto& [path, depth] : watched) list_into(path, depth, listing);
    return listing;
  };
  // The entries made, removed or changed since `before`.
  const auto changes_since = [&](const Listing& before) {
    // Entries new or different in size or write time count as changes. The second loop adds
    // entries that vanished.
    const Listing after = snapshot();
    std::vector<std::string> changed;
    for (const auto& [path, state] : after) {
      const auto found = before.find(path);
      if (found == before.end() || found->second != state) changed.push_back(path);
    }
    for (const auto& [path, state] : before) {
      if (!after.count(path)) changed.push_back(path);
    }
    return changed;
  };

  const std::string root = scratch_.path().string();
  struct Case {
    std::string file_name;    // a second file after "panecast.exe"; empty: none
    std::string description;  // lines added to the product description
    uint32_t status;          // the last status: damaged package in the worker or at start
  };
  // The file-name cases are rejected by the worker with 0x050101. The description cases put a
  // shortcut or default folder outside its base and end at 0x040102.
  const Case cases[] = {
      {"sub/../../../x.txt", "", 0x050101},
      {"../x.txt", "", 0x050101},
      {"sub\\..\\..\\x.txt", "", 0x050101},
      {"sub/..\\../x.txt", "", 0x050101},
      {".. \\x.txt", "", 0x050101},
      {"sub\\...\\x.txt", "", 0x050101},
      {"C:x.txt", "", 0x050101},
      {root + "\\x.txt", "", 0x050101},
      {"\\\\?\\" + root + "\\x.txt", "", 0x050101},
      {"\\\\.\\" + root + "\\x.txt", "", 0x050101},
      {"x.txt:stream", "", 0x050101},
      {"NUL.txt", "", 0x050101},
      {"", "menu_folder = ..\\..\\Escaped\nmenu = x | panecast.exe\n", 0x040102},
      {"", "menu_folder = Zelnor\nmenu = ..\\..\\..\\Escaped | panecast.exe\n", 0x040102},
      {"", "desktop = ..\\Escaped | panecast.exe\n", 0x040102},
      {"", "start_menu = Programs/../../Escaped | panecast.exe\n", 0x040102},
      {"", "quick_launch = C:\\Escaped | panecast.exe\n", 0x040102},
      {"", "default_folder = ..\\..\\Escaped\n", 0x040102},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file_name + c.description);
    // Each case starts from a single-file package, so only this case's name or description differs
    // from the plain build.
    files_ = {{"panecast.exe", noise(3000, 1)}};
    if (!c.file_name.empty()) files_.push_back({c.file_name, {'x'}});
    std::string error;
    // Extra description lines are appended after kDescription, adding to its fields or repeating
    // one of them.
    ASSERT_TRUE(build_setup(kDescription + c.description, files_, built_, error)) << error;
    WriteBytes(setup_path(), built_.setup);
    // Taken after the setup file is written, so writing setup.exe into the watched scratch folder
    // is not counted as a change.
    const Listing before = snapshot();

    ASSERT_EQ(driver_.run(setup_path(), silent_arguments(folder)), 0u);
    ASSERT_FALSE(driver_.received().empty());
    EXPECT_EQ(driver_.received().back().code, c.status);
    EXPECT_EQ(changes_since(before), std::vector<std::string>{})
        << "made, removed or changed outside the install folder";
    // The names are all checked before the first file is written.
    EXPECT_FALSE(fs::exists(folder / "panecast.exe"));
    std::error_code ignored;
    // Clears any folder a case made, so the next case's snapshot starts the same.
    fs::remove_all(folder, ignored);
  }
}

// A package that carries the stand-in components (built beside this test) and a desktop
// shortcut: the whole installation, read back from the registry, the system folder and
// the stand-ins' traces.
const char kComponentProduct[] = "PanecastWiringTest";
const char kComponentDescription[] =
    "product_name = PanecastWiringTest\n"
    "version = v3.1\n"
    "display_name = Panecast Wiring\n"
    "main_exe = znplayer.exe\n"
    "publisher = Zelnor\n"
    "url_info_about = http://zelnor.example/about\n"
    "display_version = 3.1\n"
    "contact = support\n"
    "help_link = http://zelnor.example/help\n"
    "help_telephone = 555-0100\n"
    "readme = readme.txt\n"
    "url_update_info = http://zelnor.example/update\n"
    "product_guid = {0F1E2D3C-4B5A-6978-8796-A5B4C3D2E1F0}\n"
    "comments = wired\n"
    "desktop = Panecast Wiring | znplayer.exe\n";
// The three components expected in the system folder; clear() deletes them from there.
const char* const kPlacedComponents[] = {"ExecRelay.ocx", "znimgoleEx.dll", "zngrabber.ax"};
// Registry key below HKEY_LOCAL_MACHINE where trace() reads each component's values, one subkey
// per file name.
const std::string kTraceRoot = "Software\\Zelnor\\Stand-ins\\";

std::string system_folder() {
  char folder[MAX_PATH] = "";
  GetSystemDirectoryA(folder, MAX_PATH);
  return folder;
}

std::string common_desktop() {
  char folder[MAX_PATH] = "";
  SHGetFolderPathA(nullptr, CSIDL_COMMON_DESKTOPDIRECTORY, nullptr, 0, folder);
  return folder;
}

class SilentComponentInstall : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_FALSE(system_folder().empty());
    // Records whether qedit.dll was already in the system folder, so TearDown deletes it only when
    // the run placed it.
    had_qedit_ = fs::exists(system_folder() + "\\qedit.dll");
    // clear() runs before and after each test, so leftovers from an earlier run cannot satisfy the
    // checks.
    clear();
  }
  void TearDown() override {
    clear();
    if (!had_qedit_) DeleteFileA((system_folder() + "\\qedit.dll").c_str());
  }

  void clear() {
    forget_product(kComponentProduct, "znplayer");
    for (const char* file : kPlacedComponents) {
      DeleteFileA((system_folder() + "\\" + file).c_str());
    }
    SHDeleteKeyA(HKEY_LOCAL_MACHINE, kTraceRoot.c_str());
    DeleteFileA(link_path().c_str());
  }

  // Builds and runs the package from the stand-ins beside this test, with the built file
  // `image_ole` as its znimgoleEx.dll.
  void install(const char* image_ole) {
    const std::vector<package_builder::PackageFile> files = {
        {"znplayer.exe", ReadBytes(ProgramFolder() / "znplayer.exe")},
        {"readme.txt", std::vector<uint8_t>(100, 'r')},
        {"qedit.dll", noise(2000, 4)},
        {"ExecRelay.ocx", ReadBytes(ProgramFolder() / "ExecRelay.ocx")},
        {"znimgoleEx.dll", ReadBytes(ProgramFolder() / image_ole)},
        {"zngrabber.ax", ReadBytes(ProgramFolder() / "zngrabber.ax")},
        {"prnsetup.dll", ReadBytes(ProgramFolder() / "prnsetup.dll")},
    };
    for (const auto& file : files) ASSERT_FALSE(file.content.empty()) << file.name;
    std::string error;
    ASSERT_TRUE(build_setup(kComponentDescription, files, built_, error)) << error;
    WriteBytes(scratch_.path() / "setup.exe", built_.setup);
    ASSERT_EQ(driver_.run(scratch_.path() / "setup.exe",
                          "-d x " + driver_.handle_text() + " y " + quoted(folder_)),
              0u);
  }

  std::string dir() const { return folder_.string() + "\\"; }
  std::string link_path() const { return common_desktop() + "\\Panecast Wiring.lnk"; }
  std::vector<uint32_t> codes() const {
    std::vector<uint32_t> codes;
    for (const Status& status : driver_.received()) codes.push_back(status.code);
    return codes;
  }
  std::optional<std::string> trace(const char* file, const char* value) const {
    return read_text(HKEY_LOCAL_MACHINE, (kTraceRoot + file).c_str(), value);
  }

  ScratchFolder scratch_{"silent_components"};
  fs::path folder_ = scratch_.path() / "Product";
  Driver driver_;
  BuiltSetup built_;
  bool had_qedit_ = false;
};

TEST_F(SilentComponentInstall, LeavesTheProductKnownToWindows) {
  install("znimgoleEx.dll");

  // Files, then the shortcut, the uninstaller, the registry and the components.
  EXPECT_EQ(codes(), (std::vector<uint32_t>{0x010000, 0x020000, 0x030000, 0x050001, 0x050003,
                                            0x050003, 0x050003, 0x050003, 0x050003, 0x050003,
                                            0x050003, 0x050004, 0x050005, 0x050006, 0x050009,
                                            0x000000}));
  // Sixteen statuses: index 11 is the shortcut and index 14 is component registration.
  ASSERT_EQ(driver_.received().size(), 16u);
  EXPECT_EQ(driver_.received()[11].text, L"创建快捷方式：" + widen(link_path()));
  EXPECT_EQ(driver_.received()[14].text, L"注册控件");
  EXPECT_TRUE(fs::exists(link_path()));

  const std::string product_key = std::string("Software\\Zelnor\\") + kComponentProduct;
  const std::string exe = dir() + "znplayer.exe";
  const std::pair<const char*, std::string> product_values[] = {
      {"InstallPath", folder_.string()},
      {"Exe", exe},
      {"Version", "v3.1"},
      {"GUID", "{0F1E2D3C-4B5A-6978-8796-A5B4C3D2E1F0}"},
  };
  for (const auto& [name, data] : product_values) {
    EXPECT_EQ(read_text(HKEY_LOCAL_MACHINE, product_key.c_str(), name), data) << name;
  }

  const std::string uninstall_key = kUninstallRoot + std::string(kComponentProduct);
  const std::pair<const char*, std::string> uninstall_values[] = {
      {"DisplayName", "Panecast Wiring"},
      {"UninstallString", dir() + "Uninstall.exe"},
      {"DisplayIcon", exe},
      {"Publisher", "Zelnor"},
      {"URLInfoAbout", "http://zelnor.example/about"},
      {"DisplayVersion", "3.1"},
      {"Contact", "support"},
      {"HelpLink", "http://zelnor.example/help"},
      {"HelpTelephone", "555-0100"},
      {"Readme", "file://" + dir() + "readme.txt"},
      {"URLUpdateInfo", "http://zelnor.example/update"},
      {"ProductID", "{0F1E2D3C-4B5A-6978-8796-A5B4C3D2E1F0}"},
      {"Comments", "wired"},
  };
  for (const auto& [name, data] : uninstall_values) {
    EXPECT_EQ(read_text(HKEY_LOCAL_MACHINE, uninstall_key.c_str(), name), data) << name;
  }
  HKEY key = nullptr;
  ASSERT_EQ(RegOpenKeyExA(HKEY_LOCAL_MACHINE, uninstall_key.c_str(), 0, KEY_QUERY_VALUE, &key),
            ERROR_SUCCESS);
  DWORD value_count = 0;
  RegQueryInfoKeyA(key, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &value_count,
                   nullptr, nullptr, nullptr, nullptr);
  RegCloseKey(key);
  // Exactly 13 values, the ones listed above; no other value may be written under the key.
  EXPECT_EQ(value_count, 13u);

  // The logon entry, through the system's own reg.exe.
  EXPECT_EQ(installer::reg_query_line(std::string("HKLM\\") + kRunKey, "znplayer"),
            "znplayer REG_SZ " + exe);

  // Each component ran from its place in the system folder; the printer from the
  // install folder.
  for (const char* file : kPlacedComponents) {
    // Each placed component must have run from the system folder copy, not the install folder.
    EXPECT_EQ(trace(file, "Module"), system_folder() + "\\" + file) << file;
    EXPECT_EQ(trace(file, "Edition"), "2") << file;
  }
  EXPECT_EQ(trace("prnsetup.dll", "Module"), dir() + "prnsetup.dll");
  EXPECT_EQ(trace("prnsetup.dll", "Printer"), "Zelnor Virtual Printer");
  // A null value name reads the key's default value.
  EXPECT_EQ(read_text(HKEY_CLASSES_ROOT, "Zelnor_zmv\\Shell\\Open\\Command", nullptr),
            dir() + "znplayer.exe %1");
  EXPECT_EQ(read_text(HKEY_CLASSES_ROOT,
                      "CLSID\\{C1F400A0-3F08-11D3-9F0B-006008039E37}\\InprocServer32", nullptr),
            system_folder() + "\\qedit.dll");
  EXPECT_TRUE(fs::exists(system_folder() + "\\qedit.dll"));
  // qedit.dll must end in the system folder and must not be left behind in the install folder.
  EXPECT_FALSE(fs::exists(folder_ / "qedit.dll")) << "placed or given up for the system's own";

  // The uninstaller's log lists the shortcut, so that removal finds it.
  const std::vector<uint8_t> written = ReadBytes(folder_ / "Uninstall.exe");
  // Seven packaged files push the lists seven 100-byte names past the header.
  const size_t lists = built_.package_offset() + 0x1A8 + 100 * 7;
  // Compared with the log without shortcuts, one desktop link adds a 260-byte path after the count
  // at lists+268.
  ASSERT_EQ(written.size(), lists + 264 + 4 + 4 + 260 + 4);
  EXPECT_EQ(load_u32(&written[lists + 268]), 1u) << "one desktop link";
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(&written[lists + 272])), link_path());
}

TEST_F(SilentComponentInstall, AComponentThatFailsToRegisterStillEndsAsFinished) {
  install("stand-ins-failing/znimgoleEx.dll");

  const auto& got = driver_.received();
  ASSERT_GE(got.size(), 3u);
  // The registry status, the component failure and the finish must be the last three, in that
  // order.
  EXPECT_EQ(got[got.size() - 3].code, 0x050006u);
  EXPECT_EQ(got[got.size() - 2].code, 0x05010Au);
  EXPECT_EQ(got[got.size() - 2].text, L"注册控件失败！");
  EXPECT_EQ(got.back().code, 0u);
  EXPECT_EQ(got.back().text, L"已完成");
  // The failing component was called; every action after it still ran.
  EXPECT_EQ(trace("znimgoleEx.dll", "Module"), system_folder() + "\\znimgoleEx.dll");
  EXPECT_EQ(trace("zngrabber.ax", "Edition"), "2");
  EXPECT_EQ(trace("prnsetup.dll", "Printer"), "Zelnor Virtual Printer");
  // The .vot key is checked only for existence, as evidence that a later action still ran after
  // the failure.
  EXPECT_TRUE(read_text(HKEY_CLASSES_ROOT, ".vot", nullptr).has_value());
}

}  // namespace
}  // namespace workers_test
