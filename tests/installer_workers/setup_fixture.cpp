/*
 * Helpers that the worker tests share. build_setup copies the built installer image and lets the
 * package builder append a package made from a text description, and stream_offset walks that
 * package's file records. Text helpers turn code page 936 or ASCII bytes into UTF-16, and noise()
 * makes repeatable data. The cleanup helpers delete registry entries, temporary uninstaller copies
 * and scratch folders, so one test's installation does not affect the next.
 */
#include "setup_fixture.h"

#include <shlwapi.h>

#include "engine/field_cursor.h"

namespace workers_test {

std::wstring from_936(const std::string& text) {
  // Returns early, because a conversion of zero bytes fails and would give a length of 0 anyway.
  if (text.empty()) return std::wstring();
  // The first call only measures the UTF-16 length; the second fills a string of that size.
  const int length = MultiByteToWideChar(936, 0, text.data(), int(text.size()), nullptr, 0);
  std::wstring wide(length, L'\0');
  MultiByteToWideChar(936, 0, text.data(), int(text.size()), wide.data(), length);
  return wide;
}

// Widens byte by byte, which is right only for ASCII input.
std::wstring widen(const std::string& ascii) { return std::wstring(ascii.begin(), ascii.end()); }

std::vector<uint8_t> noise(size_t size, uint32_t seed) {
  std::vector<uint8_t> bytes(size);
  for (uint8_t& byte : bytes) {
    // A linear congruential step; each byte takes bits 16 to 23 of the new state, so the same size
    // and seed always give the same bytes.
    seed = seed * 1103515245u + 12345u;
    byte = static_cast<uint8_t>(seed >> 16);
  }
  return bytes;
}

bool build_setup(const std::string& description,
                 const std::vector<package_builder::PackageFile>& files, BuiltSetup& built,
                 std::string& error, bool show_server_page) {
  built.image = ReadBytes(ProgramFolder() / "installer.exe");
  // Anything under 4096 bytes, including an empty read, is treated as a missing image.
  if (built.image.size() < 4096) {
    error = "bin/installer.exe missing";
    return false;
  }
  installer::InstallSettings product;
  if (!package_builder::read_description(description, product, error)) return false;
  // setup starts as a copy of image; the builder then changes the copy in place, and image stays
  // as built for package_offset().
  built.setup = built.image;
  return package_builder::build_setup_program(built.setup, product, files, show_server_page,
                                              error);
}

size_t stream_offset(const BuiltSetup& built, size_t index) {
  // Header and four empty shortcut tables (the tests' packages carry none), then the
  // file count; each record is name (100), csize (4) and the stream.
  size_t at = built.package_offset() + 964 + 16 + 4;
  // Each record before `index` is skipped as 104 bytes of name and size, plus its stream length
  // read from offset 100. Index 0 gives package_offset() + 984 + 104; index 1 adds 104 plus record
  // 0's stream length.
  for (size_t i = 0; i < index; ++i) at += 104 + installer::load_u32(&built.setup[at + 100]);
  return at + 104;
}

void forget_product(const std::string& product, const char* run_value) {
  // The results are ignored, so keys that were never made are not an error.
  SHDeleteKeyA(HKEY_LOCAL_MACHINE, ("Software\\Zelnor\\" + product).c_str());
  SHDeleteKeyA(HKEY_LOCAL_MACHINE,
               ("Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\" + product).c_str());
  SHDeleteValueA(HKEY_LOCAL_MACHINE, "Software\\Microsoft\\Windows\\CurrentVersion\\Run",
                 run_value);
  for (const char* key : {".zmv", "Zelnor_zmv", ".zwb", "Zelnor_zwb", ".vot", "Zelnor_vote"}) {
    SHDeleteKeyA(HKEY_CLASSES_ROOT, key);
  }
}

DWORD wait_for_exit(const ChildProcess& program, DWORD ms) {
  // A program still running after `ms` gives the fixed value 0xDEAD, not an exit code.
  return program.WaitForExit(ms) ? program.exit_code() : 0xDEAD;
}

std::set<std::string> temporary_copies() {
  char temp[MAX_PATH];
  GetTempPathA(MAX_PATH, temp);
  std::set<std::string> names;
  std::error_code ignored;
  for (const auto& entry : fs::directory_iterator(temp, ignored)) {
    const std::string name = entry.path().filename().string();
    // rfind with position 0 is a prefix test; the full paths are kept, so they can be passed to
    // delete_copy().
    if (name.rfind("zz~", 0) == 0) names.insert(entry.path().string());
  }
  return names;
}

std::set<std::string> copies_since(const std::set<std::string>& before) {
  std::set<std::string> made;
  for (const std::string& name : temporary_copies()) {
    if (!before.count(name)) made.insert(name);
  }
  return made;
}

void delete_copy(const std::string& copy) {
  // Tries again every 50 ms, for at most 100 tries (about 5 s), while the file is still in use,
  // then gives up quietly.
  for (int tries = 0; tries < 100 && !DeleteFileA(copy.c_str()); ++tries) Sleep(50);
}

bool hidden(const fs::path& path) {
  const DWORD attributes = GetFileAttributesA(path.string().c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_HIDDEN);
}

ScratchFolder::ScratchFolder(const std::string& name) {
  char temp[MAX_PATH];
  GetTempPathA(MAX_PATH, temp);
  // The process id in the name keeps test processes running at the same time apart; remove_all
  // clears whatever a crashed run left behind.
  path_ = fs::path(temp) / (name + "_" + std::to_string(GetCurrentProcessId()));
  std::error_code ignored;
  fs::remove_all(path_, ignored);
  fs::create_directories(path_);
}

ScratchFolder::~ScratchFolder() {
  std::error_code ignored;
  for (const auto& entry : fs::recursive_directory_iterator(path_, ignored)) {
    // Resets the attributes of every entry first, so read-only or hidden files do not stop
    // remove_all; errors are ignored.
    SetFileAttributesA(entry.path().string().c_str(), FILE_ATTRIBUTE_NORMAL);
  }
  fs::remove_all(path_, ignored);
}

}  // namespace workers_test
