// Shell special folders, the Programs sub-folder list and folder creation, on real
// folders of the Wine prefix.
#include "system/folder_creation.h"
#include "system/menu_folder_list.h"
#include "system/shell_folders.h"

#include <shlobj.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace installer {
namespace {

TEST(SpecialFolderPath, FindsFileSystemFolders) {
  for (int csidl : {CSIDL_PROGRAMS, CSIDL_COMMON_PROGRAMS, CSIDL_COMMON_DESKTOPDIRECTORY,
                    CSIDL_APPDATA, CSIDL_SYSTEM, CSIDL_PROGRAM_FILES}) {
    char path[MAX_PATH];
    ASSERT_TRUE(special_folder_path(path, csidl)) << csidl;
    const DWORD attributes = GetFileAttributesA(path);
    EXPECT_NE(attributes, INVALID_FILE_ATTRIBUTES) << path;
    EXPECT_TRUE(attributes & FILE_ATTRIBUTE_DIRECTORY) << path;
  }
  char program_files[MAX_PATH];
  ASSERT_TRUE(special_folder_path(program_files, CSIDL_PROGRAM_FILES));
  EXPECT_STREQ(program_files, "C:\\Program Files");
}

TEST(SpecialFolderPath, RefusesAFolderWithoutAPath) {
  char path[MAX_PATH] = "unchanged";
  EXPECT_FALSE(special_folder_path(path, CSIDL_DRIVES));  // "My Computer" is virtual
  EXPECT_STREQ(path, "");
}

// A Programs folder of our own under the temporary folder, removed afterwards.
class ProgramsFolder : public ::testing::Test {
 protected:
  void SetUp() override {
    char temp[MAX_PATH];
    GetTempPathA(sizeof temp, temp);
    root_ = std::string(temp) + "programs_fixture\\";
    CreateDirectoryA(root_.c_str(), nullptr);
  }
  void TearDown() override {
    for (auto it = made_.rbegin(); it != made_.rend(); ++it) {
      SetFileAttributesA(it->c_str(), FILE_ATTRIBUTE_NORMAL);
      if (!RemoveDirectoryA(it->c_str())) DeleteFileA(it->c_str());
    }
    RemoveDirectoryA(root_.c_str());
  }
  std::string Folder(const std::string& name, DWORD extra_attributes = 0) {
    const std::string path = root_ + name;
    EXPECT_TRUE(CreateDirectoryA(path.c_str(), nullptr)) << path;
    if (extra_attributes) {
      EXPECT_TRUE(SetFileAttributesA(path.c_str(), FILE_ATTRIBUTE_DIRECTORY | extra_attributes));
    }
    made_.push_back(path);
    return path;
  }
  void File(const std::string& name) {
    const std::string path = root_ + name;
    HANDLE file = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    CloseHandle(file);
    made_.push_back(path);
  }
  static std::vector<std::string> Names(const MenuFolderList& list) {
    std::vector<std::string> names;
    for (const MenuFolderEntry* e = list.first(); e; e = e->next) names.push_back(e->name);
    return names;
  }

  std::string root_;
  std::vector<std::string> made_;
};

TEST_F(ProgramsFolder, ListsOnlyPlainSubfolders) {
  Folder("Accessories");
  const std::string hidden = Folder("Hidden Tools", FILE_ATTRIBUTE_HIDDEN);
  // Not read-only: Wine does not keep that attribute on folders, Windows would.
  const std::string system = Folder("System Tools", FILE_ATTRIBUTE_SYSTEM);
  Folder(std::string(39, 'L'));  // the longest name a list entry holds
  Folder(std::string(40, 'M'));  // one byte too long: left out, not cut
  File("readme.txt");
  // Wine keeps DOS attributes of folders in extended attributes of the file system.
  ASSERT_EQ(GetFileAttributesA(hidden.c_str()), DWORD(FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_HIDDEN));
  ASSERT_EQ(GetFileAttributesA(system.c_str()), DWORD(FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_SYSTEM));

  MenuFolderList list;
  EXPECT_EQ(list_subfolders(list, root_.c_str()), 2);
  std::vector<std::string> names = Names(list);
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"Accessories", std::string(39, 'L')}));
}

TEST_F(ProgramsFolder, EmptyFolderGivesNoNamesAndMissingFolderFails) {
  MenuFolderList list;
  EXPECT_EQ(list_subfolders(list, root_.c_str()), 0);
  EXPECT_EQ(list.first(), nullptr);
  EXPECT_EQ(list_subfolders(list, (root_ + "missing\\").c_str()), -1);
  const std::string too_long = "C:\\" + std::string(MAX_PATH, 'x') + "\\";
  EXPECT_EQ(list_subfolders(list, too_long.c_str()), -1);
}

// C:\A\B\file.dll from position 3 tries C:\A\ and then C:\A\B\.
TEST(CreateFolders, CreatesEachLevelThenFindsThemExisting) {
  RemoveDirectoryA("C:\\A\\B");
  RemoveDirectoryA("C:\\A");
  char last[MAX_PATH];
  char rest[MAX_PATH];
  EXPECT_EQ(create_folders("C:\\A\\B\\file.dll", 3, last, rest), kFolderCreated);
  EXPECT_STREQ(last, "C:\\A\\B\\");
  EXPECT_STREQ(rest, "file.dll");
  EXPECT_NE(GetFileAttributesA("C:\\A\\B"), INVALID_FILE_ATTRIBUTES);

  EXPECT_EQ(create_folders("C:\\A\\B\\file.dll", 3, last, rest), kFolderExisted);
  EXPECT_STREQ(last, "C:\\A\\B\\");
  EXPECT_STREQ(rest, "file.dll");

  // Only the last level decides: C:\A\ exists, C:\A\C\ is new.
  EXPECT_EQ(create_folders("C:\\A\\C\\x.txt", 3, last, rest), kFolderCreated);
  RemoveDirectoryA("C:\\A\\C");
  RemoveDirectoryA("C:\\A\\B");
  RemoveDirectoryA("C:\\A");
}

TEST(CreateFolders, ReportsFailuresWithoutOverrun) {
  char last[MAX_PATH];
  char rest[MAX_PATH];
  // A file where a folder should be.
  HANDLE file = CreateFileA("C:\\blocker", GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
  ASSERT_NE(file, INVALID_HANDLE_VALUE);
  CloseHandle(file);
  EXPECT_EQ(create_folders("C:\\blocker\\B\\f.dll", 3, last, rest), kFolderCreationFailed);
  EXPECT_STREQ(last, "C:\\blocker\\B\\");
  DeleteFileA("C:\\blocker");

  // No separator after the start: nothing to create.
  EXPECT_EQ(create_folders("C:\\file.dll", 3, last, rest), kFolderExisted);
  EXPECT_STREQ(last, "");
  EXPECT_STREQ(rest, "file.dll");

  EXPECT_EQ(create_folders("C:\\", 5, last, rest), kFolderCreationFailed);  // shorter than start
  const std::string too_long = "C:\\" + std::string(300, 'x') + "\\f.dll";
  EXPECT_EQ(create_folders(too_long.c_str(), 3, last, rest), kFolderCreationFailed);
  EXPECT_STREQ(last, "");
  EXPECT_STREQ(rest, "");
}

}  // namespace
}  // namespace installer
