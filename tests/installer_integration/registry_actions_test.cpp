// The product key, the Add/Remove Programs entry, the Run value, the file types and
// their removal, written into the Wine prefix's registry and read back through the API
// and through reg.exe.
#include <windows.h>
#include <shellapi.h>

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "engine/install_settings.h"
#include "install_fixture.h"
#include "readback.h"
#include "system/system_actions.h"
#include "system/win_handles.h"

namespace installer {
namespace {

const std::string kProductKey = std::string("Software\\Zelnor\\") + kTestProduct;
const std::string kUninstallKey =
    std::string("Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\") + kTestProduct;
constexpr char kRunKey[] = "Software\\Microsoft\\Windows\\CurrentVersion\\Run";

void set_text(HKEY root, const char* key_path, const char* name, const char* data) {
  RegistryKey key;
  ASSERT_EQ(RegCreateKeyExA(root, key_path, 0, nullptr, 0, KEY_WRITE, nullptr, key.out(), nullptr),
            ERROR_SUCCESS);
  ASSERT_EQ(RegSetValueExA(key.get(), name, 0, REG_SZ, reinterpret_cast<const BYTE*>(data),
                           DWORD(std::strlen(data) + 1)),
            ERROR_SUCCESS);
}

void delete_run_value(const char* name) {
  RegistryKey run;
  if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, kRunKey, 0, KEY_SET_VALUE, run.out()) == ERROR_SUCCESS) {
    RegDeleteValueA(run.get(), name);
  }
}

// Clears what a test may have left, whether or not the action under test removed it.
void clear_product_registry() {
  RegDeleteKeyA(HKEY_LOCAL_MACHINE, kProductKey.c_str());
  RegDeleteKeyA(HKEY_LOCAL_MACHINE, kUninstallKey.c_str());
  delete_run_value("znplayer");
  delete_run_value("player");
  for (const char* key : {".zmv", ".zwb", ".vot"}) RegDeleteKeyA(HKEY_CLASSES_ROOT, key);
  for (const char* prog_id : {"Zelnor_zmv", "Zelnor_zwb", "Zelnor_vote"}) {
    for (const char* below : {"\\Shell\\Open\\Command", "\\Shell\\Open", "\\Shell", "\\DefaultIcon",
                              "\\Locked", ""}) {
      RegDeleteKeyA(HKEY_CLASSES_ROOT, (std::string(prog_id) + below).c_str());
    }
  }
}

class RegistryActions : public InstallFixture {
 protected:
  void SetUp() override {
    InstallFixture::SetUp();
    clear_product_registry();
    InstallSettings& s = install_settings();
    std::strcpy(s.version, "v3.0.2008.0513");
    std::strcpy(s.display_name, "Zelnor Meeting Test");
    std::strcpy(s.publisher, "Zelnor");
    std::strcpy(s.url_info_about, "http://zelnor.example/about");
    std::strcpy(s.display_version, "3.0.2008.0513");
    std::strcpy(s.contact, "support@zelnor.example");
    std::strcpy(s.help_link, "http://zelnor.example/help");
    std::strcpy(s.help_telephone, "010-5555 0100");
    std::strcpy(s.readme, "readme.htm");
    std::strcpy(s.url_update_info, "http://zelnor.example/update");
    std::strcpy(s.comments, "Welcome to the meeting.");
  }
  void TearDown() override {
    clear_product_registry();
    InstallFixture::TearDown();
  }
};

TEST_F(RegistryActions, ProductKeyHoldsTheInstallation) {
  ASSERT_TRUE(write_product_key());
  const std::string folder = install_dir_.substr(0, install_dir_.size() - 1);
  const struct {
    const char* name;
    std::string data;
  } expected[] = {
      {"InstallPath", folder},
      {"Exe", install_dir_ + "znplayer.exe"},
      {"Version", "v3.0.2008.0513"},
      {"GUID", kTestGuid},
  };
  for (const auto& value : expected) {
    const auto stored = read_value(HKEY_LOCAL_MACHINE, kProductKey.c_str(), value.name);
    ASSERT_TRUE(stored) << value.name;
    EXPECT_EQ(stored->type, DWORD(REG_SZ)) << value.name;
    // Stored with its terminator, and nothing more.
    EXPECT_EQ(stored->data, value.data + '\0') << value.name;
  }
  // The system's own registry tool sees the same.
  EXPECT_EQ(reg_query_line("HKLM\\" + kProductKey, "InstallPath"),
            "InstallPath REG_SZ " + folder);

  // A second run rewrites the same key in place.
  std::strcpy(install_settings().version, "v3.0.2008.0601");
  ASSERT_TRUE(write_product_key());
  EXPECT_EQ(read_text(HKEY_LOCAL_MACHINE, kProductKey.c_str(), "Version"), "v3.0.2008.0601");
}

const char* const kUninstallValueOrder[] = {
    "DisplayName", "UninstallString", "DisplayIcon", "Publisher",     "URLInfoAbout",
    "DisplayVersion", "Contact",      "HelpLink",    "HelpTelephone", "Readme",
    "URLUpdateInfo", "ProductID",     "Comments",
};

TEST_F(RegistryActions, UninstallEntryHoldsThirteenValues) {
  ASSERT_TRUE(write_uninstall_entry());
  const std::string expected[] = {
      "Zelnor Meeting Test",
      install_dir_ + "Uninstall.exe",
      install_dir_ + "znplayer.exe",
      "Zelnor",
      "http://zelnor.example/about",
      "3.0.2008.0513",
      "support@zelnor.example",
      "http://zelnor.example/help",
      "010-5555 0100",
      "file://" + install_dir_ + "readme.htm",
      "http://zelnor.example/update",
      kTestGuid,
      "Welcome to the meeting.",
  };
  for (size_t i = 0; i < 13; ++i) {
    const char* name = kUninstallValueOrder[i];
    const auto stored = read_value(HKEY_LOCAL_MACHINE, kUninstallKey.c_str(), name);
    ASSERT_TRUE(stored) << name;
    EXPECT_EQ(stored->type, DWORD(REG_SZ)) << name;
    EXPECT_EQ(stored->data, expected[i] + '\0') << name;
  }
  // Exactly these thirteen: nothing else is written into the entry.
  RegistryKey key;
  ASSERT_EQ(RegOpenKeyExA(HKEY_LOCAL_MACHINE, kUninstallKey.c_str(), 0, KEY_READ, key.out()),
            ERROR_SUCCESS);
  DWORD value_count = 0;
  ASSERT_EQ(RegQueryInfoKeyA(key.get(), nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                             &value_count, nullptr, nullptr, nullptr, nullptr),
            ERROR_SUCCESS);
  EXPECT_EQ(value_count, 13u);
  EXPECT_EQ(reg_query_line("HKLM\\" + kUninstallKey, "UninstallString"),
            "UninstallString REG_SZ " + install_dir_ + "Uninstall.exe");
}

// Wine lists a key's values sorted by name, not in the order they were written, so the
// order shows where a failing value stops the writing: everything before it is there,
// nothing after it.
TEST_F(RegistryActions, UninstallEntryStopsAtTheFirstValueThatCannotBeComposed) {
  // A 240-character install folder: "Uninstall.exe" and the program fit below 260, the
  // read-me of 39 characters does not, so "Readme" is refused.
  std::string long_dir = install_dir_;
  long_dir.append(239 - long_dir.size(), 'd');
  long_dir += '\\';
  std::strcpy(install_settings().install_dir, long_dir.c_str());
  std::strcpy(install_settings().readme, std::string(39, 'r').c_str());

  EXPECT_FALSE(write_uninstall_entry());
  bool before_readme = true;
  for (const char* name : kUninstallValueOrder) {
    if (std::strcmp(name, "Readme") == 0) before_readme = false;
    EXPECT_EQ(read_value(HKEY_LOCAL_MACHINE, kUninstallKey.c_str(), name).has_value(),
              before_readme)
        << name;
  }
}

TEST_F(RegistryActions, PathsPastTheLimitAreRefusedNotCut) {
  // An install folder of 250 characters: InstallPath fits, Exe (+ "znplayer.exe") does not.
  std::string long_dir = install_dir_;
  long_dir.append(249 - long_dir.size(), 'd');
  long_dir += '\\';
  ASSERT_EQ(long_dir.size(), 250u);
  std::strcpy(install_settings().install_dir, long_dir.c_str());

  EXPECT_FALSE(write_product_key());
  EXPECT_EQ(read_text(HKEY_LOCAL_MACHINE, kProductKey.c_str(), "InstallPath"),
            long_dir.substr(0, 249));
  EXPECT_FALSE(read_value(HKEY_LOCAL_MACHINE, kProductKey.c_str(), "Exe"));
  EXPECT_FALSE(read_value(HKEY_LOCAL_MACHINE, kProductKey.c_str(), "Version"));

  EXPECT_FALSE(write_run_entry());
  EXPECT_FALSE(read_value(HKEY_LOCAL_MACHINE, kRunKey, "znplayer"));
  EXPECT_FALSE(register_file_type(FileType::kMovie));
  EXPECT_FALSE(key_exists(HKEY_CLASSES_ROOT, ".zmv"));
}

TEST_F(RegistryActions, RunValueIsNamedByTheProgramsBaseName) {
  std::strcpy(install_settings().main_exe, "player.exe");
  set_text(HKEY_LOCAL_MACHINE, kRunKey, "player.exe", "someone else's");
  ASSERT_TRUE(write_run_entry());
  EXPECT_EQ(read_text(HKEY_LOCAL_MACHINE, kRunKey, "player"), install_dir_ + "player.exe");
  EXPECT_EQ(reg_query_line(std::string("HKLM\\") + kRunKey, "player"),
            "player REG_SZ " + install_dir_ + "player.exe");

  ASSERT_TRUE(write_product_key());
  ASSERT_TRUE(write_uninstall_entry());
  remove_registry_entries();  // the file types are missing here, so it reports a failure
  EXPECT_FALSE(read_value(HKEY_LOCAL_MACHINE, kRunKey, "player"));
  // Only the value named by the base name goes.
  EXPECT_EQ(read_text(HKEY_LOCAL_MACHINE, kRunKey, "player.exe"), "someone else's");
  delete_run_value("player.exe");
}

TEST_F(RegistryActions, ProgramWithoutANameWritesNoRunValue) {
  install_settings().main_exe[0] = '\0';
  const auto default_before = read_value(HKEY_LOCAL_MACHINE, kRunKey, nullptr);
  EXPECT_FALSE(write_run_entry());
  const auto default_after = read_value(HKEY_LOCAL_MACHINE, kRunKey, nullptr);
  EXPECT_EQ(default_before.has_value(), default_after.has_value());
}

TEST_F(RegistryActions, ProductWithoutANameLeavesTheSharedKeysAlone) {
  // The key paths would otherwise name "Software\Zelnor" and the Uninstall key itself.
  install_settings().product_name[0] = '\0';
  const char kUninstallRoot[] = "Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall";
  EXPECT_FALSE(write_product_key());
  EXPECT_FALSE(write_uninstall_entry());
  EXPECT_FALSE(read_value(HKEY_LOCAL_MACHINE, "Software\\Zelnor", "InstallPath"));
  EXPECT_FALSE(read_value(HKEY_LOCAL_MACHINE, kUninstallRoot, "DisplayName"));
  EXPECT_FALSE(remove_registry_entries());
  EXPECT_TRUE(key_exists(HKEY_LOCAL_MACHINE, kUninstallRoot));
}

struct FileTypeCase {
  FileType type;
  const char* extension;
  const char* prog_id;
  const char* program;
};
const FileTypeCase kFileTypeCases[] = {
    {FileType::kMovie, ".zmv", "Zelnor_zmv", "znplayer.exe"},
    {FileType::kWhiteboard, ".zwb", "Zelnor_zwb", "zndraw.exe"},
    {FileType::kVote, ".vot", "Zelnor_vote", "znvoteedit.exe"},
};

TEST_F(RegistryActions, FileTypesPointAtTheirPrograms) {
  for (const FileTypeCase& c : kFileTypeCases) {
    ASSERT_TRUE(register_file_type(c.type)) << c.extension;
    const std::string prog_id = c.prog_id;
    EXPECT_EQ(read_text(HKEY_CLASSES_ROOT, c.extension, nullptr), prog_id);
    EXPECT_EQ(read_text(HKEY_CLASSES_ROOT, (prog_id + "\\DefaultIcon").c_str(), nullptr),
              install_dir_ + c.program + ",0");
    // Neither the program path nor %1 is quoted.
    EXPECT_EQ(read_text(HKEY_CLASSES_ROOT, (prog_id + "\\Shell\\Open\\Command").c_str(), nullptr),
              install_dir_ + c.program + " %1");
  }
}

// The shell follows our keys: opening a document starts its program from the install
// folder (whose path has a space and is not quoted) with the document's path.
TEST_F(RegistryActions, OpeningADocumentStartsItsProgram) {
  for (const FileTypeCase& c : kFileTypeCases) {
    install_file(c.program);
    ASSERT_TRUE(register_file_type(c.type));
    const std::string document = install_dir_ + "minutes" + c.extension;
    write_file(document, "document");
    const std::string trace = std::string("Software\\Zelnor\\Stand-ins\\") + c.program;
    RegDeleteKeyA(HKEY_LOCAL_MACHINE, trace.c_str());

    SHELLEXECUTEINFOA request{};
    request.cbSize = sizeof request;
    request.fMask = SEE_MASK_NOCLOSEPROCESS;
    request.lpVerb = "open";
    request.lpFile = document.c_str();
    request.nShow = SW_HIDE;
    ASSERT_TRUE(ShellExecuteExA(&request)) << c.extension;
    ASSERT_NE(request.hProcess, nullptr);
    KernelHandle process(request.hProcess);
    ASSERT_EQ(WaitForSingleObject(process.get(), 20000), WAIT_OBJECT_0);

    EXPECT_EQ(read_text(HKEY_LOCAL_MACHINE, trace.c_str(), "Module"), install_dir_ + c.program);
    const auto command_line = read_text(HKEY_LOCAL_MACHINE, trace.c_str(), "Command line");
    ASSERT_TRUE(command_line) << c.extension;
    EXPECT_NE(command_line->find(document), std::string::npos) << *command_line;
    RegDeleteKeyA(HKEY_LOCAL_MACHINE, trace.c_str());
  }
}

TEST_F(RegistryActions, RemovalDeletesEverythingTheWritersWrote) {
  set_text(HKEY_LOCAL_MACHINE, "Software\\Zelnor", "Kept", "the maker's own key stays");
  ASSERT_TRUE(write_product_key());
  ASSERT_TRUE(write_uninstall_entry());
  ASSERT_TRUE(write_run_entry());
  for (const FileTypeCase& c : kFileTypeCases) ASSERT_TRUE(register_file_type(c.type));

  EXPECT_TRUE(remove_registry_entries());
  EXPECT_FALSE(key_exists(HKEY_LOCAL_MACHINE, kProductKey.c_str()));
  EXPECT_FALSE(key_exists(HKEY_LOCAL_MACHINE, kUninstallKey.c_str()));
  EXPECT_FALSE(read_value(HKEY_LOCAL_MACHINE, kRunKey, "znplayer"));
  for (const FileTypeCase& c : kFileTypeCases) {
    EXPECT_FALSE(key_exists(HKEY_CLASSES_ROOT, c.extension)) << c.extension;
    EXPECT_FALSE(key_exists(HKEY_CLASSES_ROOT, c.prog_id)) << c.prog_id;
  }
  EXPECT_EQ(read_text(HKEY_LOCAL_MACHINE, "Software\\Zelnor", "Kept"), "the maker's own key stays");
  RegistryKey zelnor;
  ASSERT_EQ(RegOpenKeyExA(HKEY_LOCAL_MACHINE, "Software\\Zelnor", 0, KEY_SET_VALUE, zelnor.out()),
            ERROR_SUCCESS);
  RegDeleteValueA(zelnor.get(), "Kept");
}

TEST_F(RegistryActions, RemovalGoesOnPastAFailedStep) {
  // Nothing but the Run value and one file type was written: the missing keys fail
  // their steps, and the steps after them still run.
  ASSERT_TRUE(write_run_entry());
  ASSERT_TRUE(register_file_type(FileType::kVote));
  EXPECT_FALSE(remove_registry_entries());
  EXPECT_FALSE(read_value(HKEY_LOCAL_MACHINE, kRunKey, "znplayer"));
  EXPECT_FALSE(key_exists(HKEY_CLASSES_ROOT, ".vot"));
  EXPECT_FALSE(key_exists(HKEY_CLASSES_ROOT, "Zelnor_vote"));
}

// A ProgID with a sub-key too deep to be named through the "A" calls (its path passes
// 259 characters): the tree deletion stops there and reports failure, and the other
// steps of the removal still run.
TEST_F(RegistryActions, RemovalReportsAProgIdItCannotDeleteAndGoesOn) {
  ASSERT_TRUE(write_product_key());
  for (const FileTypeCase& c : kFileTypeCases) ASSERT_TRUE(register_file_type(c.type));
  const std::string outer(150, 'o');
  const std::string inner(150, 'i');
  RegistryKey prog_id;
  RegistryKey deep;
  RegistryKey deepest;
  ASSERT_EQ(RegOpenKeyExA(HKEY_CLASSES_ROOT, "Zelnor_zwb", 0, KEY_ALL_ACCESS, prog_id.out()),
            ERROR_SUCCESS);
  ASSERT_EQ(RegCreateKeyExA(prog_id.get(), outer.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr,
                            deep.out(), nullptr),
            ERROR_SUCCESS);
  ASSERT_EQ(RegCreateKeyExA(deep.get(), inner.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr,
                            deepest.out(), nullptr),
            ERROR_SUCCESS);
  deepest.reset();

  EXPECT_FALSE(remove_registry_entries());
  EXPECT_TRUE(key_exists(deep.get(), inner.c_str()));
  EXPECT_FALSE(key_exists(HKEY_CLASSES_ROOT, ".zwb"));  // its extension key still goes
  EXPECT_FALSE(key_exists(HKEY_LOCAL_MACHINE, kProductKey.c_str()));
  for (const char* later : {".vot", "Zelnor_vote", ".zmv", "Zelnor_zmv"}) {
    EXPECT_FALSE(key_exists(HKEY_CLASSES_ROOT, later)) << later;
  }

  EXPECT_EQ(RegDeleteKeyA(deep.get(), inner.c_str()), ERROR_SUCCESS);
  deep.reset();
  EXPECT_EQ(RegDeleteKeyA(prog_id.get(), outer.c_str()), ERROR_SUCCESS);
}

}  // namespace
}  // namespace installer
