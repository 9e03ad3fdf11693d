// The product's whole life on one machine, as `make demo` shows it: the setup program is
// built from the real installer, client, library and annotation files and installed
// silently; the installed client presents a scene and attends it over loopback, the
// attendee sees the scene as the presenter's screen shows it and clicks and types into it
// from afar; then the uninstall wizard's complete removal leaves nothing behind.
#include <windows.h>
#include <shlobj.h>

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "../installer_integration/readback.h"
#include "client_process.h"
#include "../installer_workers/setup_fixture.h"
#include "tcp_socket.h"
#include "test_window.h"

namespace workers_test {
namespace {

using client_test::ClientProcess;
using installer::key_exists;
using installer::read_text;
using panecast_test::PumpMessagesUntil;

const char kProductKey[] = "Software\\Zelnor\\panecast";
const char kUninstallKey[] = "Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\panecast";
const char kRunKey[] = "Software\\Microsoft\\Windows\\CurrentVersion\\Run";
const char kRunValue[] = "panecast_client";
// Where the scene window rests once its own typing and dragging are over, and a point of
// its button (10,150 - 250,190 in its client area, inside a one-pixel border).
constexpr RECT kScene = {30, 60, 30 + 420, 60 + 220};
constexpr POINT kButtonPoint = {100, 240};

std::string common_programs() {
  char folder[MAX_PATH] = {};
  SHGetFolderPathA(nullptr, CSIDL_COMMON_PROGRAMS, nullptr, 0, folder);
  return folder;
}

std::vector<std::string> link_files(const fs::path& folder) {
  std::vector<std::string> names;
  std::error_code ignored;
  for (const auto& entry : fs::directory_iterator(folder, ignored))
    if (entry.path().extension() == ".lnk") names.push_back(entry.path().filename().string());
  return names;
}

// The screen's pixels in a rectangle, read through GDI as a person would see them.
std::vector<uint8_t> ScreenPixels(int x, int y, int width, int height) {
  HDC screen = GetDC(nullptr);
  HDC memory = CreateCompatibleDC(screen);
  HBITMAP bitmap = CreateCompatibleBitmap(screen, width, height);
  HGDIOBJ old = SelectObject(memory, bitmap);
  BitBlt(memory, 0, 0, width, height, screen, x, y, SRCCOPY);
  SelectObject(memory, old);
  std::vector<uint8_t> pixels = panecast_test::BitmapPixels(bitmap, 32);
  DeleteObject(bitmap);
  DeleteDC(memory);
  ReleaseDC(nullptr, screen);
  return pixels;
}

size_t DifferingPixels(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b) {
  if (a.size() != b.size() || a.empty()) return size_t(-1);
  size_t differing = 0;
  for (size_t i = 0; i + 3 < a.size(); i += 4)
    differing += a[i] != b[i] || a[i + 1] != b[i + 1] || a[i + 2] != b[i + 2];
  return differing;
}

bool Contains(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

class ProductLifeCycle : public ::testing::Test {
 protected:
  void SetUp() override { Forget(); }
  // Whatever a failed run left is taken away, so that the next run installs afresh.
  void TearDown() override {
    Forget();
    for (const std::string& copy : copies_since(copies_before_)) delete_copy(copy);
  }
  void Forget() {
    forget_product("panecast", kRunValue);
    std::error_code ignored;
    fs::remove_all(menu_folder_, ignored);
  }

  // The product's parts as the demo stages them, packed by the package builder.
  void BuildSetupProgram() {
    const fs::path bin = panecast_test::ProgramFolder();
    const fs::path staging = scratch_.path() / "product";
    fs::create_directories(staging);
    for (const char* part : {"panecast_client.exe", "panecast.dll"})
      fs::copy_file(bin / part, staging / part);
    fs::copy(bin / "client_files" / "annotate", staging / "annotate");
    const ChildProcess builder(
        "\"" + (bin / "package_builder.exe").string() + "\" \"" +
        (bin / "installer.exe").string() + "\" \"" +
        (bin / "product_package" / "product.txt").string() + "\" \"" + staging.string() +
        "\" \"" + setup_.string() + "\"");
    ASSERT_EQ(wait_for_exit(builder), 0u);
    ASSERT_TRUE(fs::exists(setup_));
  }

  ClientProcess SetupDriver(const std::string& name, const std::string& args) {
    return ClientProcess(name, args, false,
                         (panecast_test::ProgramFolder() / "setup_driver.exe").string());
  }

  std::string installed(const char* name) const { return (folder_ / name).string(); }

  ScratchFolder scratch_{"product_life_cycle"};
  const fs::path setup_ = scratch_.path() / "panecast-setup.exe";
  const fs::path folder_ = scratch_.path() / "Zelnor" / "panecast";
  const fs::path menu_folder_ = fs::path(common_programs()) / "panecast";
  const std::set<std::string> copies_before_ = temporary_copies();
};

TEST_F(ProductLifeCycle, InstallShareClickTypeAndRemoveItAll) {
  ASSERT_NO_FATAL_FAILURE(BuildSetupProgram());

  // 1. Installed silently, everything is where Windows and the user look for it.
  {
    ClientProcess install = SetupDriver("setup", "\"" + setup_.string() + "\" \"" +
                                                     folder_.string() + "\"");
    ASSERT_TRUE(install.WaitForExit(120000));
    ASSERT_EQ(install.exit_code(), 0u) << install.Stdout() << install.Stderr();
  }
  for (const char* file : {"panecast_client.exe", "panecast.dll", "Uninstall.exe",
                           "annotate\\int.cur", "annotate\\intf.cur", "annotate\\ant.cur"})
    EXPECT_TRUE(fs::exists(folder_ / file)) << file;
  EXPECT_EQ(read_text(HKEY_LOCAL_MACHINE, kProductKey, "InstallPath"), folder_.string());
  EXPECT_EQ(read_text(HKEY_LOCAL_MACHINE, kUninstallKey, "UninstallString"),
            installed("Uninstall.exe"));
  EXPECT_EQ(read_text(HKEY_LOCAL_MACHINE, kRunKey, kRunValue), installed("panecast_client.exe"));
  const std::vector<std::string> links = link_files(menu_folder_);
  EXPECT_EQ(links.size(), 2u) << "the client's and the uninstaller's shortcuts";
  EXPECT_TRUE(fs::exists(menu_folder_ / "panecast client.lnk"));

  // 2. The installed client presents a scene and attends it, with control granted.
  {
    const fs::path bin = panecast_test::ProgramFolder();
    const std::string scene_program = (bin / "demo_scene.exe").string();
    ClientProcess background("background", "background", false, scene_program);
    ClientProcess scene("scene",
                        "scene \"" + (scratch_.path() / "scene.pid").string() + "\" " +
                            std::to_string(kScene.left) + "," + std::to_string(kScene.top) +
                            "," + std::to_string(kScene.right - kScene.left) + "," +
                            std::to_string(kScene.bottom - kScene.top),
                        false, scene_program);
    panecast_client::WinsockSession winsock;
    ASSERT_TRUE(winsock.ok());
    const std::string port = std::to_string(client_test::FreeLoopbackPort());
    ClientProcess presenter("installed_presenter",
                            "present --port " + port + " --rate 10 --depth 32 --pieces --grant e2e",
                            true, installed("panecast_client.exe"));
    ASSERT_TRUE(PumpMessagesUntil([&] { return Contains(presenter.Stdout(), "presenting on"); },
                                  15000))
        << presenter.Stderr();
    // The attendee's window lies right of the scene and shows the screen from its
    // top-left corner, so the scene has the same place in both.
    ClientProcess attendee("installed_attendee",
                           "attend --port " + port + " --id e2e --window 512,0,512,420", true,
                           installed("panecast_client.exe"));
    ASSERT_TRUE(PumpMessagesUntil([&] { return Contains(attendee.Stdout(), "first packet"); },
                                  15000))
        << attendee.Stderr();

    // Application sharing: only the scene's windows from now on.
    ASSERT_TRUE(presenter.Say("share " + std::to_string(scene.process_id())));
    ASSERT_TRUE(PumpMessagesUntil(
        [&] { return Contains(presenter.Stdout(), "sharing the windows of process"); }, 10000));
    ASSERT_TRUE(PumpMessagesUntil([&] { return Contains(scene.Stdout(), "settled"); }, 30000))
        << "the scene's typing and dragging did not end";

    ASSERT_TRUE(attendee.Say("click " + std::to_string(kButtonPoint.x) + " " +
                             std::to_string(kButtonPoint.y)));
    EXPECT_TRUE(PumpMessagesUntil([&] { return Contains(scene.Stdout(), "clicked"); }, 15000))
        << "the attendee's click did not reach the scene's button";
    ASSERT_TRUE(attendee.Say("type e2e42"));
    EXPECT_TRUE(
        PumpMessagesUntil([&] { return Contains(scene.Stdout(), "typed: e2e42\r\n"); }, 15000))
        << scene.Stdout();

    // The attendee's window comes to show the scene as the screen does: the green button
    // and the typed line included.
    HWND display = FindWindowA(nullptr, "panecast attendee e2e");
    ASSERT_NE(display, nullptr);
    POINT origin = {0, 0};
    ClientToScreen(display, &origin);
    const int width = kScene.right - kScene.left, height = kScene.bottom - kScene.top;
    size_t differing = size_t(-1);
    PumpMessagesUntil(
        [&] {
          differing = DifferingPixels(
              ScreenPixels(kScene.left, kScene.top, width, height),
              ScreenPixels(origin.x + kScene.left, origin.y + kScene.top, width, height));
          return differing == 0;
        },
        15000);
    EXPECT_EQ(differing, 0u) << "pixels of the scene that differ in the attendee's window";

    ASSERT_TRUE(attendee.Say("quit"));
    ASSERT_TRUE(attendee.WaitForExit(15000));
    EXPECT_EQ(attendee.exit_code(), 0u) << attendee.Stderr();
    ASSERT_TRUE(presenter.Say("quit"));
    ASSERT_TRUE(presenter.WaitForExit(15000));
    EXPECT_EQ(presenter.exit_code(), 0u) << presenter.Stderr();
    // The scene's programs end here: the remote-control hooks put panecast.dll into every
    // program that took input, as on Windows, and the uninstaller would find it in use.
  }

  // 3. Complete removal through the uninstall wizard takes files, registry and shortcuts.
  ClientProcess uninstall = SetupDriver("uninstall", "--uninstall \"" + folder_.string() + "\"");
  ASSERT_TRUE(uninstall.WaitForExit(120000));
  EXPECT_EQ(uninstall.exit_code(), 0u) << uninstall.Stdout() << uninstall.Stderr();
  EXPECT_FALSE(fs::exists(folder_));
  EXPECT_FALSE(key_exists(HKEY_LOCAL_MACHINE, kProductKey));
  EXPECT_FALSE(key_exists(HKEY_LOCAL_MACHINE, kUninstallKey));
  EXPECT_FALSE(read_text(HKEY_LOCAL_MACHINE, kRunKey, kRunValue).has_value());
  EXPECT_FALSE(fs::exists(menu_folder_)) << "the program-menu folder and its shortcuts go";
}

}  // namespace
}  // namespace workers_test
