/*
 * Turns each StatusCode into output through two lookup tables: kMessageBoxes drives modal message
 * boxes and kStatusTexts drives WM_COPYDATA status records. Both paths find the code's row with a
 * linear search. ComposeText then loads the row's string-table text and fills it as the row's
 * Filling says. ShowRow also loads a caption and returns the button from MessageBoxA; SendRow
 * sends the text synchronously to a receiver window. A code missing from a table produces no
 * output.
 */
#include "system/status_messages.h"

#include <cstdio>
#include <cstring>

#include "engine/install_settings.h"

namespace installer {
namespace {

// Caption texts: 90 "提示！", 91 "错误！", 92 "警告！".
constexpr UINT kCaptionNotice = 90;
constexpr UINT kCaptionError = 91;
constexpr UINT kCaptionWarning = 92;

// LoadStringA cuts a longer caption to fit, so a caption of more than 9 bytes is shown cut.
constexpr int kCaptionBytes = 10;
constexpr int kTemplateBytes = 400;
// The filled text may be twice the template size; snprintf cuts anything past 799 bytes.
constexpr int kTextBytes = 800;

// The variant fixes how many arguments snprintf gets, so it must match the number of "%s" in the
// row's text.
enum class Filling {
  kNone,               // the text is shown as it is
  kArgument,           // one "%s": the caller's argument
  kProductAndVersion,  // "%s %s": the running package's product name and version
};

struct MessageBoxRow {
  StatusCode code;
  UINT caption_id;
  UINT text_id;
  UINT style;
  Filling filling;
};

// FindRow takes the first row with a matching code, so a later row repeating a code would never be
// used.
constexpr MessageBoxRow kMessageBoxes[] = {
    {kStatusQuitQuestion, kCaptionNotice, 94, MB_YESNO | MB_ICONEXCLAMATION | MB_DEFBUTTON2,
     Filling::kProductAndVersion},
    {kStatusUnsupportedSystem, kCaptionNotice, 97, MB_OK | MB_ICONINFORMATION, Filling::kNone},
    {kStatusOlderVersionInstalled, kCaptionNotice, 104, MB_OKCANCEL | MB_ICONQUESTION,
     Filling::kNone},
    {kStatusNewerVersionInstalled, kCaptionNotice, 105, MB_OKCANCEL | MB_ICONQUESTION,
     Filling::kNone},
    {kStatusBadServerAddress, kCaptionError, 107, MB_OK | MB_ICONSTOP, Filling::kNone},
    {kStatusStartupFailed, kCaptionError, 110, MB_OK | MB_ICONSTOP, Filling::kNone},
    {kStatusInstallPathTooLong, kCaptionWarning, 112, MB_OK | MB_ICONEXCLAMATION,
     Filling::kNone},
    {kStatusMenuFolderTooLong, kCaptionWarning, 113, MB_OK | MB_ICONEXCLAMATION,
     Filling::kNone},
    {kStatusFilesInUse, kCaptionNotice, 114, MB_OK | MB_ICONSTOP, Filling::kNone},
    {kStatusConfirmCompleteRemoval, kCaptionWarning, 108,
     MB_YESNO | MB_ICONEXCLAMATION | MB_DEFBUTTON2, Filling::kArgument},
    {kStatusComponentNotFound, kCaptionError, 109, MB_RETRYCANCEL | MB_ICONSTOP,
     Filling::kArgument},
    {kStatusFolderCreationFailed, kCaptionError, 130, MB_OK | MB_ICONSTOP, Filling::kArgument},
    {kStatusCannotOpenDestination, kCaptionError, 131, MB_OK | MB_ICONSTOP, Filling::kArgument},
    {kStatusCannotCreateFile, kCaptionError, 132, MB_ABORTRETRYIGNORE | MB_ICONSTOP,
     Filling::kArgument},
    {kStatusExtractionFailed, kCaptionError, 133, MB_OK | MB_ICONSTOP, Filling::kArgument},
};

struct StatusRow {
  StatusCode code;
  UINT text_id;
  Filling filling;
};

// Codes such as kStatusUnsupportedSystem and kStatusStartupFailed also have message-box rows, with
// the same text ids.
constexpr StatusRow kStatusTexts[] = {
    {kStatusFinished, 93, Filling::kNone},
    {kStatusCheckingSystem, 95, Filling::kNone},
    {kStatusUnsupportedSystem, 97, Filling::kNone},
    {kStatusCheckingBrowser, 98, Filling::kNone},
    {kStatusCheckingConfiguration, 101, Filling::kNone},
    {kStatusStartupFailed, 110, Filling::kNone},
    {kStatusRegistryWritten, 121, Filling::kNone},
    {kStatusComponentsRegistered, 124, Filling::kNone},
    {kStatusInstallFailed, 125, Filling::kNone},
    {kStatusUninstallerFailed, 128, Filling::kNone},
    {kStatusRegistryFailed, 129, Filling::kNone},
    {kStatusRegistrationFailed, 134, Filling::kNone},
    {kStatusOutputFolder, 116, Filling::kArgument},
    {kStatusFolderCreated, 117, Filling::kArgument},
    {kStatusFileCopied, 118, Filling::kArgument},
    {kStatusShortcutCreated, 119, Filling::kArgument},
    {kStatusUninstallerCreated, 120, Filling::kArgument},
    {kStatusCannotCreate, 126, Filling::kArgument},
    {kStatusCannotWrite, 127, Filling::kArgument},
};

// N is deduced from the array, so one template serves both tables.
template <typename Row, size_t N>
const Row* FindRow(const Row (&rows)[N], StatusCode code) {
  for (const Row& row : rows) {
    if (row.code == code) return &row;
  }
  return nullptr;
}

// LoadStringA returns the number of characters copied, so an empty resource string counts as
// missing, the same as an absent id.
bool LoadText(UINT id, char* out, int size) {
  return LoadStringA(GetModuleHandleA(nullptr), id, out, size) > 0;
}

// Loads text `id` and fills it as `filling` says; false when the text is missing.
// The template is never given more arguments than its row promises.
bool ComposeText(UINT id, Filling filling, const char* argument, char (&out)[kTextBytes]) {
  // Loaded straight into out with no formatting, so a "%" in such a text is shown as it is.
  if (filling == Filling::kNone) return LoadText(id, out, kTextBytes);
  char pattern[kTemplateBytes];
  if (!LoadText(id, pattern, kTemplateBytes)) return false;
  if (filling == Filling::kArgument) {
    // A null argument becomes "" so that "%s" never reads a null pointer.
    std::snprintf(out, sizeof out, pattern, argument ? argument : "");
  } else {
    const InstallSettings& settings = install_settings();
    std::snprintf(out, sizeof out, pattern, settings.product_name, settings.version);
  }
  return true;
}

// Returns 0 for a code with no row and for a missing caption or text. MessageBoxA itself returns 0
// on failure, so 0 is never a button.
int ShowRow(HWND owner, const char* argument, StatusCode code) {
  const MessageBoxRow* row = FindRow(kMessageBoxes, code);
  if (!row) return 0;
  char caption[kCaptionBytes];
  char text[kTextBytes];
  if (!LoadText(row->caption_id, caption, kCaptionBytes)) return 0;
  if (!ComposeText(row->text_id, row->filling, argument, text)) return 0;
  return MessageBoxA(owner, text, caption, row->style);
}

void SendRow(HWND receiver, const char* argument, StatusCode code) {
  const StatusRow* row = FindRow(kStatusTexts, code);
  if (!row) return;
  char text[kTextBytes];
  if (!ComposeText(row->text_id, row->filling, argument, text)) return;
  // lpData points into this stack frame. That works only because SendMessageA returns after the
  // receiver has handled the message, which must copy the text before returning.
  COPYDATASTRUCT record;
  // dwData carries the code so the receiver can tell statuses apart without parsing the text.
  record.dwData = code;
  // The +1 counts the terminating NUL, so the receiver gets a terminated string.
  record.cbData = DWORD(strlen(text) + 1);
  record.lpData = text;
  SendMessageA(receiver, WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&record));
}

}  // namespace

// The overloads without an argument pass nullptr, so kArgument texts get an empty string in place
// of their "%s".
int show_message(HWND owner, StatusCode code) { return ShowRow(owner, nullptr, code); }
int show_message(HWND owner, const char* argument, StatusCode code) {
  return ShowRow(owner, argument, code);
}

void post_status(HWND receiver, StatusCode code) { SendRow(receiver, nullptr, code); }
void post_status(HWND receiver, const char* argument, StatusCode code) {
  SendRow(receiver, argument, code);
}

}  // namespace installer
