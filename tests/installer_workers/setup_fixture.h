// A setup program assembled from the real bin/installer.exe with the package builder, in
// a scratch folder of its own, and the helpers the worker tests share to look at what
// it left on disk.
#pragma once

#include <windows.h>

#include <cstdint>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "child_process.h"
#include "engine/install_settings.h"
#include "package_builder.h"
#include "test_files.h"

namespace workers_test {

namespace fs = std::filesystem;

using panecast_test::ProgramFolder;
using panecast_test::ReadBytes;
using panecast_test::WriteBytes;
// Code page 936 bytes to UTF-16, for comparing against Chinese literals.
std::wstring from_936(const std::string& text);
std::wstring widen(const std::string& ascii);
// Deterministic content that zlib cannot squeeze to nothing.
std::vector<uint8_t> noise(size_t size, uint32_t seed);

struct BuiltSetup {
  std::vector<uint8_t> image;  // bin/installer.exe as built
  std::vector<uint8_t> setup;  // image with package_offset patched and the package appended
  uint32_t package_offset() const { return static_cast<uint32_t>(image.size()); }
};

// Builds a setup program from `description` and `files`, with the tasks page switched
// on when asked; false on failure (the test then fails with `error`).
bool build_setup(const std::string& description,
                 const std::vector<package_builder::PackageFile>& files, BuiltSetup& built,
                 std::string& error, bool show_server_page = false);

// Offset of the first byte of record `index`'s zlib stream in a built setup program.
size_t stream_offset(const BuiltSetup& built, size_t index);

// Removes what an installation of `product` leaves in the registry (product key,
// uninstall entry, Run value `run_value`, the three file types), so that no later run
// sees it as installed.
void forget_product(const std::string& product, const char* run_value);

using panecast_test::ChildProcess;
// Waits up to `ms` for a program the test started to end: its exit code, or 0xDEAD when
// it did not end (it is terminated when its ChildProcess goes).
DWORD wait_for_exit(const ChildProcess& program, DWORD ms = 30000);

// The "zz~" files in the temporary folder, where the uninstaller copies itself.
std::set<std::string> temporary_copies();
// The temporary copies made since `before` was taken.
std::set<std::string> copies_since(const std::set<std::string>& before);
// Deletes a temporary copy once the process that ran it has let go of it.
void delete_copy(const std::string& copy);

bool hidden(const fs::path& path);

// A scratch folder below the temporary folder, removed at destruction.
class ScratchFolder {
 public:
  explicit ScratchFolder(const std::string& name);
  ~ScratchFolder();
  const fs::path& path() const { return path_; }

 private:
  fs::path path_;
};

}  // namespace workers_test
