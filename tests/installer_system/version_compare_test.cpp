#include "system/version_compare.h"

#include <gtest/gtest.h>

namespace installer {
namespace {

struct VersionCase {
  const char* earlier;
  const char* package;
  int expected;
};

class CompareVersionsTest : public ::testing::TestWithParam<VersionCase> {};

TEST_P(CompareVersionsTest, ComparesDigitAndDotKeysAsText) {
  const VersionCase& c = GetParam();
  EXPECT_EQ(compare_versions(c.earlier, c.package), c.expected)
      << c.earlier << " vs " << c.package;
  // The order must be antisymmetric, or an upgrade would be judged both ways.
  EXPECT_EQ(compare_versions(c.package, c.earlier), -c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Keys, CompareVersionsTest,
    ::testing::Values(
        VersionCase{"3.0.2008.0601", "v3.0.2008.0513", 1},   // installed is newer
        VersionCase{"3.0.2008.0513", "v3.0.2008.0513", 0},   // the "v" is not part of the key
        VersionCase{"Build 3.0.2008.0513", "3.0.2008.0513", 0},
        VersionCase{"9.0", "10.0", 1},                       // text order, not numbers
        VersionCase{"no digits here", "1.0", -1},            // empty key is smallest
        VersionCase{"", "none either", 0},
        VersionCase{"1.0", "1.0.1", -1},                     // a prefix is smaller
        VersionCase{"1.0 beta 2", "1.0 beta 3", 0},          // the key stops at the space
        // Bytes of code page 936 text are not digits: "版本" before the number.
        VersionCase{"\xB0\xE6\xB1\xBE 2.1", "2.0", 1}));

TEST(CompareVersions, NullTextCountsAsNoDigits) {
  EXPECT_EQ(compare_versions(nullptr, "1.0"), -1);
  EXPECT_EQ(compare_versions(nullptr, nullptr), 0);
}

}  // namespace
}  // namespace installer
