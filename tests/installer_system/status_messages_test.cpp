// StatusCode output: message boxes answered by a second thread, and WM_COPYDATA
// records received by a window of another process.
#include "system/status_messages.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "child_process.h"
#include "engine/install_settings.h"
#include "message_box_closer.h"
#include "test_files.h"

namespace installer {
namespace {

// --- show_message ---

struct BoxCase {
  StatusCode code;
  const char* argument;
  // The button the closer clicks, which show_message must also return.
  int press;
  const char* caption;
  const char* text;
  // Visible button ids in id order, as SeenMessageBox collects them.
  std::vector<int> buttons;
  int default_button;
};

TEST(ShowMessage, ShowsCaptionTextAndButtonsOfItsRow) {
  // Resets the shared settings so that values left by other tests cannot change the expected
  // texts. The quit question's text is built from the product name and version set next.
  install_settings() = InstallSettings{};
  std::strcpy(install_settings().product_name, "\xBB\xE1\xD2\xE9");  // 会议
  std::strcpy(install_settings().version, "v3.0");
  const BoxCase cases[] = {
      // 错误！ / 程序初始化失败！
      {kStatusStartupFailed, nullptr, IDOK, "\xB4\xED\xCE\xF3\xA3\xA1",
       "\xB3\xCC\xD0\xF2\xB3\xF5\xCA\xBC\xBB\xAF\xCA\xA7\xB0\xDC\xA3\xA1", {IDOK}, IDOK},
      // 提示！ / the older-version question, answered Cancel
      {kStatusOlderVersionInstalled, nullptr, IDCANCEL, "\xCC\xE1\xCA\xBE\xA3\xA1",
       "\xCF\xB5\xCD\xB3\xBC\xEC\xB2\xE2\xB5\xBD\xC4\xFA\xBB\xFA\xC6\xF7\xC9\xCF\xB0\xB2\xD7\xB0"
       "\xB9\xFD\xD2\xBB\xB8\xF6\xB1\xC8\xBD\xCF\xBE\xC9\xB5\xC4\xB0\xE6\xB1\xBE\xA3\xAC\xCA\xC7"
       "\xB7\xF1\xBB\xB9\xBC\xCC\xD0\xF8\xB0\xB2\xD7\xB0\xB4\xCB\xC8\xED\xBC\xFE\xA3\xBF",
       {IDOK, IDCANCEL}, IDOK},
      // The quit question names the running package; No is the default.
      {kStatusQuitQuestion, nullptr, IDYES, "\xCC\xE1\xCA\xBE\xA3\xA1",
       "\xC4\xFA\xC8\xB7\xCA\xB5\xD2\xAA\xCD\xCB\xB3\xF6\x20\xBB\xE1\xD2\xE9\x20\x76\x33\x2E\x30"
       "\x20\xB0\xB2\xD7\xB0\xB3\xCC\xD0\xF2\xA3\xBF",
       {IDYES, IDNO}, IDNO},
      // The "%s" form: the file in the text, Abort/Retry/Ignore.
      {kStatusCannotCreateFile, "C:\\x.dll", IDIGNORE, "\xB4\xED\xCE\xF3\xA3\xA1",
       "\xCE\xDE\xB7\xA8\xB4\xB4\xBD\xA8\xCE\xC4\xBC\xFE\xA3\xA1\x0A\x0A\xA1\xB0\x43\x3A\x5C\x78"
       "\x2E\x64\x6C\x6C\xA1\xB1\x0A\x0A\xB5\xA5\xBB\xF7\x20\xA1\xB0\xD6\xD5\xD6\xB9\xA1\xB1\x20"
       "\xB7\xC5\xC6\xFA\xB0\xB2\xD7\xB0\xA3\xAC\xA1\xB0\xD6\xD8\xCA\xD4\xA1\xB1\x20\xD4\xD9\xCA"
       "\xD4\xD0\xB4\xC8\xEB\xCE\xC4\xBC\xFE\xA3\xAC\xBB\xF2\x20\xA1\xB0\xBA\xF6\xC2\xD4\xA1\xB1"
       "\x20\xBA\xF6\xC2\xD4\xD5\xE2\xB8\xF6\xCE\xC4\xBC\xFE\xA1\xA3",
       {IDABORT, IDRETRY, IDIGNORE}, IDABORT},
  };
  for (const BoxCase& c : cases) {
    // Created before the call, because show_message blocks in its box until the watcher thread
    // finds the box among this thread's windows and posts the click.
    MessageBoxCloser closer(GetCurrentThreadId(), c.press);
    // Codes whose text takes a file name use the overload with the argument.
    const int pressed = c.argument ? show_message(nullptr, c.argument, c.code)
                                   : show_message(nullptr, c.code);
    // Seen joins the watcher, so every field is complete once it returns.
    const SeenMessageBox& seen = closer.Seen();
    ASSERT_TRUE(seen.found) << std::hex << c.code;
    EXPECT_EQ(pressed, c.press) << std::hex << c.code;
    EXPECT_EQ(seen.caption, c.caption) << std::hex << c.code;
    EXPECT_EQ(seen.text, c.text) << std::hex << c.code;
    EXPECT_EQ(seen.buttons, c.buttons) << std::hex << c.code;
    EXPECT_EQ(seen.default_button, c.default_button) << std::hex << c.code;
  }
}

TEST(ShowMessage, CodeWithoutABoxShowsNothing) {
  // Two codes that only post status lines and one code with no row. None may show a box, and
  // show_message returns 0 for each.
  for (StatusCode code : {StatusCode(kStatusFinished), StatusCode(kStatusFileCopied), StatusCode(0x999999)}) {
    // The short wait keeps each case to half a second, since the watcher gives up when no box
    // appears.
    MessageBoxCloser closer(GetCurrentThreadId(), IDOK, 500);
    EXPECT_EQ(show_message(nullptr, "x", code), 0);
    EXPECT_FALSE(closer.Seen().found) << std::hex << code;
  }
}

TEST(ShowMessage, OverlongArgumentIsCutToTheTextBuffer) {
  // Far longer than the text buffer, so the text must be cut rather than overrun it.
  const std::string path(2000, 'a');
  MessageBoxCloser closer(GetCurrentThreadId(), IDOK);
  EXPECT_EQ(show_message(nullptr, path.c_str(), kStatusExtractionFailed), IDOK);
  const SeenMessageBox& seen = closer.Seen();
  ASSERT_TRUE(seen.found);
  EXPECT_EQ(seen.text.size(), 799u);  // 800-byte text with its terminator
  EXPECT_EQ(seen.text.compare(0, 7, "\xCE\xC4\xBC\xFE\x20\xA1\xB0"), 0);  // 文件 “
}

// --- post_status ---

std::vector<std::string> ReadLines(const std::string& file) {
  // A missing file gives no lines, so the count check fails plainly instead of throwing.
  std::ifstream in(file);
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

struct FindReceiver {
  // process_id names the child to match. window stays null until its receiver window is found.
  DWORD process_id;
  HWND window;
};

BOOL CALLBACK FindReceiverWindow(HWND window, LPARAM param) {
  auto* find = reinterpret_cast<FindReceiver*>(param);
  DWORD owner = 0;
  GetWindowThreadProcessId(window, &owner);
  char class_name[32];
  // Matching both the owning process and the class avoids picking up a receiver window of some
  // other process.
  if (owner == find->process_id && GetClassNameA(window, class_name, sizeof class_name) &&
      lstrcmpA(class_name, "StatusReceiver") == 0) {
    find->window = window;
    return FALSE;
  }
  return TRUE;
}

// A receiver window in a process of its own, closed and waited for on destruction.
class ReceiverProcess {
 public:
  // The child gets the records path on its command line and writes there one line per record it
  // receives.
  explicit ReceiverProcess(const std::string& records)
      : process_("\"" + (panecast_test::ProgramFolder() / "status_receiver.exe").string() +
                 "\" \"" + records + "\"") {
    FindReceiver find = {process_.process_id(), nullptr};
    // Polls up to 500 times, 20 ms apart, about ten seconds in all. It stops at once if the child
    // never started, leaving window_ null, which the test asserts against.
    for (int tries = 0; tries < 500 && process_.started() && !find.window; ++tries) {
      EnumWindows(FindReceiverWindow, reinterpret_cast<LPARAM>(&find));
      if (!find.window) Sleep(20);
    }
    window_ = find.window;
  }
  ~ReceiverProcess() {
    // SendMessageA waits until the child has handled the close, then the test waits up to ten
    // seconds for the process to end.
    if (window_) SendMessageA(window_, WM_CLOSE, 0, 0);
    process_.WaitForExit(10000);
  }
  HWND window() const { return window_; }

 private:
  panecast_test::ChildProcess process_;
  HWND window_ = nullptr;
};

TEST(PostStatus, SendsCodeAndTextToAnotherProcessBeforeReturning) {
  char folder[MAX_PATH];
  GetTempPathA(sizeof folder, folder);
  const std::string records = std::string(folder) + "status_records.txt";
  ReceiverProcess receiver(records);
  ASSERT_NE(receiver.window(), nullptr);

  struct {
    StatusCode code;
    const char* argument;
    const char* line;  // what the receiver wrote, read as soon as post_status returns
  } cases[] = {
      // 已完成 with its terminator: dwData 0, cbData 7.
      {kStatusFinished, nullptr, "00000000 7 D2D1CDEAB3C900 0"},
      // 复制文件：C:\Tools\a.dll
      {kStatusFileCopied, "C:\\Tools\\a.dll",
       "00050003 25 B8B4D6C6CEC4BCFEA3BA433A5C546F6F6C735C612E646C6C00 0"},
      // 正在检测您的操作系统。。。
      {kStatusCheckingSystem, nullptr,
       "00010000 27 D5FDD4DABCECB2E2C4FAB5C4B2D9D7F7CFB5CDB3A1A3A1A3A1A300 0"},
  };
  size_t expected_lines = 0;
  // The file is read straight after each call, with no wait, so post_status must not return before
  // the receiver has written its line.
  for (const auto& c : cases) {
    if (c.argument) {
      post_status(receiver.window(), c.argument, c.code);
    } else {
      post_status(receiver.window(), c.code);
    }
    const std::vector<std::string> lines = ReadLines(records);
    // One new line per case: a call that sent nothing or sent twice fails here.
    ASSERT_EQ(lines.size(), ++expected_lines) << std::hex << c.code;
    EXPECT_EQ(lines.back(), c.line);
  }

  // Codes that only have a message box, or no row at all, send nothing.
  post_status(receiver.window(), kStatusQuitQuestion);
  post_status(receiver.window(), "x", StatusCode(0x999999));
  EXPECT_EQ(ReadLines(records).size(), expected_lines);
}

}  // namespace
}  // namespace installer
