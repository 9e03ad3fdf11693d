#include "install_fixture.h"

#include <cstring>

#include "engine/install_settings.h"

namespace installer {

bool file_exists(const std::string& path) {
  return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

void InstallFixture::SetUp() {
  char temp[MAX_PATH];
  // GetTempPathA returns the path with a trailing backslash, so the root name is appended
  // directly. A tree left by an earlier run is removed first so that CreateDirectoryA can succeed.
  ASSERT_NE(GetTempPathA(sizeof temp, temp), 0u);
  root_ = std::string(temp) + "panecast actions";
  remove_tree(root_);
  ASSERT_TRUE(CreateDirectoryA(root_.c_str(), nullptr));
  // A space in the folder, as under "Program Files": commands and links must cope.
  install_dir_ = root_ + "\\Zelnor Meeting\\";
  ASSERT_TRUE(CreateDirectoryA(install_dir_.c_str(), nullptr));

  char self[MAX_PATH];
  ASSERT_NE(GetModuleFileNameA(nullptr, self, sizeof self), 0u);
  build_dir_ = self;
  // Cuts the running program's path after its last backslash, leaving the folder with its final
  // separator.
  build_dir_.erase(build_dir_.rfind('\\') + 1);

  // The global settings are reset to their defaults before being filled in, so nothing from a
  // previous test carries over.
  install_settings() = InstallSettings{};
  InstallSettings& s = install_settings();
  std::strcpy(s.install_dir, install_dir_.c_str());
  std::strcpy(s.product_name, kTestProduct);
  std::strcpy(s.product_guid, kTestGuid);
  std::strcpy(s.main_exe, "znplayer.exe");
  s.all_users = true;
}

void InstallFixture::TearDown() {
  install_settings() = InstallSettings{};
  remove_tree(root_);
}

void InstallFixture::install_file(const char* built_name, const char* installed_name) {
  const std::string from = build_dir_ + built_name;
  const std::string to = install_dir_ + (installed_name ? installed_name : built_name);
  ASSERT_TRUE(CopyFileA(from.c_str(), to.c_str(), FALSE)) << from << " -> " << to;
}

void InstallFixture::write_file(const std::string& path, const char* content) {
  HANDLE file = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(file, INVALID_HANDLE_VALUE) << path;
  DWORD written = 0;
  WriteFile(file, content, DWORD(std::strlen(content)), &written, nullptr);
  CloseHandle(file);
}

bool InstallFixture::installed(const char* name) const { return file_exists(install_dir_ + name); }

void InstallFixture::remove_tree(const std::string& folder) {
  WIN32_FIND_DATAA found;
  HANDLE search = FindFirstFileA((folder + "\\*").c_str(), &found);
  if (search != INVALID_HANDLE_VALUE) {
    do {
      // Skips the . and .. entries, which name the folder itself and its parent.
      if (found.cFileName[0] == '.') continue;
      const std::string path = folder + "\\" + found.cFileName;
      if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
        remove_tree(path);
      } else {
        // DeleteFileA refuses read-only files, so their attributes are cleared first.
        SetFileAttributesA(path.c_str(), FILE_ATTRIBUTE_NORMAL);
        DeleteFileA(path.c_str());
      }
    } while (FindNextFileA(search, &found));
    FindClose(search);
  }
  // The folder is removed once its contents are gone; the result is ignored.
  RemoveDirectoryA(folder.c_str());
}

}  // namespace installer
