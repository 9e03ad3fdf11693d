// Package file names that stay inside the install folder, and those that do not.
#include "engine/package_file_name.h"

#include <gtest/gtest.h>

namespace installer {
namespace {

TEST(PackageFileName, AcceptsRelativeNamesAndRefusesEscapes) {
  struct Case {
    const char* name;
    bool safe;
  };
  const Case cases[] = {
      {"panecast.exe", true},
      {"lib\\panecast.dll", true},
      {"a..b\\.config", true},
      // 0x5C as the second byte of a two-byte character is not a separator.
      {"\x95\x5C\\x.txt", true},
      {"", false},
      {"..\\evil.exe", false},
      {"lib\\..\\..\\evil.exe", false},
      {".\\x", false},
      {"\\Windows\\x.dll", false},
      {"C:\\x.dll", false},
      {"x.txt:stream", false},
      {"lib\\", false},
      {"lib\\\\x", false},
  };
  for (const Case& c : cases) EXPECT_EQ(is_safe_package_name(c.name), c.safe) << c.name;
}

}  // namespace
}  // namespace installer
