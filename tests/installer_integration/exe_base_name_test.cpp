// The Run value's name taken from a program path.
#include "system/exe_base_name.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace installer {
namespace {

TEST(ExeBaseName, TakesTheNameBetweenTheLastSeparatorAndTheFirstDot) {
  struct Case {
    const char* path;
    size_t buffer;
    const char* expected;
  } const cases[] = {
      {"player.exe", 255, "player"},
      {"bin\\player.new.exe", 255, "player"},
      {"C:\\Program Files\\v3.0\\player", 255, "player"},  // dots of folders do not count
      {"noextension", 255, "noextension"},
      {"folder\\", 255, ""},
      {"", 255, ""},
      {"player.exe", 4, "pla"},  // cut to the buffer, never past it
      // The second byte of this code page 936 character is "\": it is part of the name.
      {"dir\\\xD5\x5C" "name.exe", 255, "\xD5\x5C" "name"},
  };
  for (const Case& c : cases) {
    char out[255];
    std::memset(out, 'x', sizeof out);
    ASSERT_TRUE(exe_base_name(c.path, out, c.buffer)) << c.path;
    EXPECT_STREQ(out, c.expected) << c.path;
    // The whole buffer is zero-filled behind the name, and nothing past it is touched.
    for (size_t i = std::strlen(c.expected); i < c.buffer; ++i) ASSERT_EQ(out[i], '\0') << c.path;
    for (size_t i = c.buffer; i < sizeof out; ++i) ASSERT_EQ(out[i], 'x') << c.path;
  }
}

TEST(ExeBaseName, RefusesABufferWithNoRoom) {
  char out = 'x';
  EXPECT_FALSE(exe_base_name("player.exe", &out, 0));
  EXPECT_EQ(out, 'x');
}

}  // namespace
}  // namespace installer
