// A product installed by hand into a fresh folder under the temporary folder, as the
// install worker leaves it before the system-integration actions run: install_settings()
// filled in, install_dir with its final "\", and the stand-in components copied in.
#pragma once

#include <windows.h>

#include <gtest/gtest.h>

#include <string>

namespace installer {

constexpr char kTestProduct[] = "PanecastActionsTest";
constexpr char kTestGuid[] = "{3E1F7A52-9C4B-4D2E-8A61-5B0C7D9E2F14}";

class InstallFixture : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Copies a file built beside this test (a stand-in) into the install folder.
  void install_file(const char* built_name, const char* installed_name = nullptr);
  // Writes a small file of our own into the install folder.
  void write_file(const std::string& path, const char* content);
  bool installed(const char* name) const;

  std::string install_dir_;  // with its final "\"
  std::string build_dir_;    // where this test and the stand-ins were built, with "\"

 private:
  void remove_tree(const std::string& folder);
  std::string root_;
};

bool file_exists(const std::string& path);

}  // namespace installer
