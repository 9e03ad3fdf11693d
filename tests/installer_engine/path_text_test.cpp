/*
 * Checks the path text helpers. join_path puts exactly one separator between folder and name, and
 * it refuses any result longer than 259 characters, leaving an empty string behind.
 * ends_with_separator counts a 0x5C byte that ends a two-byte character as part of that character.
 * format_one_text fills only the %s slot and refuses a result that would not fit its buffer.
 */
#include "engine/path_text.h"

#include <gtest/gtest.h>

#include <string>

using installer::join_path;

namespace {

TEST(JoinPath, OneSeparatorBetweenFolderAndName) {
  char path[260];
  ASSERT_TRUE(join_path(path, "C:\\Product", "Uninstall.exe"));
  EXPECT_STREQ(path, "C:\\Product\\Uninstall.exe");
  ASSERT_TRUE(join_path(path, "C:\\Product\\", "Uninstall.exe"));
  EXPECT_STREQ(path, "C:\\Product\\Uninstall.exe");
}

TEST(JoinPath, APathPastTwoHundredFiftyNineCharactersIsRefused) {
  char path[260];
  const std::string name = "n.exe";
  // 253 'a' + separator + 5 = 259 characters, the longest join accepted in a 260-byte buffer.
  const std::string fits(259 - name.size() - 1, 'a');
  ASSERT_TRUE(join_path(path, fits.c_str(), name.c_str()));
  EXPECT_EQ(std::string(path).size(), 259u);
  const std::string one_more = fits + "a";
  EXPECT_FALSE(join_path(path, one_more.c_str(), name.c_str()));
  EXPECT_STREQ(path, "") << "a refused path leaves no partial text behind";
}

TEST(EndsWithSeparator, TwoByteCharactersEndingInTheSeparatorByteAreNotSeparators) {
  // "C:\表" in code page 936: 0xB1 0x5C, the second byte equal to "\".
  EXPECT_FALSE(installer::ends_with_separator("C:\\\xB1\x5C"));
  EXPECT_TRUE(installer::ends_with_separator("C:\\\xB1\x5C\\"));
  EXPECT_TRUE(installer::ends_with_separator("C:\\"));
  EXPECT_FALSE(installer::ends_with_separator(""));
  char path[260];
  // The folder ends in a character, not a separator, so join_path must add one.
  ASSERT_TRUE(join_path(path, "C:\\\xB1\x5C", "a"));
  EXPECT_STREQ(path, "C:\\\xB1\x5C\\a");
}

TEST(FormatOneText, FillsTheSlotWithoutInterpretingOtherPercents) {
  char text[16];
  ASSERT_TRUE(installer::format_one_text(text, "Del  %s %d", "App"));
  // Only %s is replaced, and the %d stays as literal text.
  EXPECT_STREQ(text, "Del  App %d");
  // "Del  Application!" needs 17 characters plus the NUL, more than the 16-byte buffer holds.
  EXPECT_FALSE(installer::format_one_text(text, "Del  %s", "Application!"));
}

}  // namespace
