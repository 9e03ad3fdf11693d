#include "system/install_path_rules.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace installer {
namespace {

struct RootCase {
  std::string path;
  std::vector<std::string> roots;  // every candidate, shortest first
  bool last_at_end;                // whether the last candidate is the whole path
  bool folder_below_last;
};

void PrintTo(const RootCase& c, std::ostream* os) { *os << '"' << c.path << '"'; }

class VolumeRootSearchTest : public ::testing::TestWithParam<RootCase> {};

TEST_P(VolumeRootSearchTest, WalksCandidateRoots) {
  const RootCase& c = GetParam();
  VolumeRootSearch search(c.path.c_str());
  std::vector<std::string> roots;
  while (search.Next()) {
    roots.push_back(search.root());
    ASSERT_LT(roots.size(), 10u) << "the search must end";
  }
  EXPECT_EQ(roots, c.roots);
  EXPECT_EQ(search.at_end(), c.last_at_end);
  EXPECT_EQ(search.NamesFolderBelowRoot(), c.folder_below_last);
}

INSTANTIATE_TEST_SUITE_P(
    Paths, VolumeRootSearchTest,
    ::testing::Values(
        RootCase{"C:\\", {"C:\\"}, true, false},                    // bare root: refused
        RootCase{"C:", {"C:"}, true, false},
        RootCase{"C:\\Tools\\", {"C:\\", "C:\\Tools\\"}, true, false},
        RootCase{"Tools", {}, false, false},                         // no root at all
        RootCase{"\\\\server\\share\\dir",
                 {"\\\\server\\", "\\\\server\\share\\"}, false, true},
        // "\x81\x5C" is one character of code page 936, not a separator.
        RootCase{"\\\\srv\x81\x5C\\share\\d",
                 {"\\\\srv\x81\x5C\\", "\\\\srv\x81\x5C\\share\\"}, false, true},
        RootCase{"", {}, false, false}));

// Accepting the first real volume stops the walk; what follows the root decides.
TEST(VolumeRootSearch, AcceptedRootJudgesTheRest) {
  struct {
    const char* path;
    bool folder_below;
  } cases[] = {{"C:\\Tools", true}, {"C:\\Tools\\", true}, {"C:\\\\Tools", false}};
  for (const auto& c : cases) {
    VolumeRootSearch search(c.path);
    ASSERT_TRUE(search.Next());
    EXPECT_STREQ(search.root(), "C:\\");
    EXPECT_FALSE(search.at_end());
    EXPECT_EQ(search.NamesFolderBelowRoot(), c.folder_below) << c.path;
  }
}

TEST(VolumeRootSearch, RefusesPathsAtTheLengthLimit) {
  std::string longest = "C:\\" + std::string(kInstallPathLimit - 4, 'a');
  VolumeRootSearch fits(longest.c_str());
  ASSERT_TRUE(fits.Next());
  EXPECT_STREQ(fits.root(), "C:\\");
  EXPECT_TRUE(fits.NamesFolderBelowRoot());

  std::string too_long = longest + "a";
  ASSERT_EQ(too_long.size(), kInstallPathLimit);
  VolumeRootSearch refused(too_long.c_str());
  EXPECT_FALSE(refused.Next());
}

TEST(VolumeRootSearch, NullPathHasNoCandidate) {
  VolumeRootSearch search(nullptr);
  EXPECT_FALSE(search.Next());
}

TEST(NamesFolderBelowVolumeRoot, OnlyAbsoluteFoldersBelowTheirRootPass) {
  const struct {
    const char* path;
    bool below;
  } cases[] = {
      {"C:\\Program Files\\panecast", true},
      {"c:/tools/", true},
      {"\\\\server\\share\\product", true},
      {"C:\\a\\..\\b", true},
      {"C:\\", false},
      {"C:\\\\", false},
      {"C:/", false},
      {"C:\\.", false},
      {"C:\\a\\..", false},
      {"C:\\a\\..\\..\\..", false},
      {"C:\\.\\.\\", false},
      {"\\\\server\\share", false},
      {"\\\\server\\share\\", false},
      {"\\\\server", false},
      {"\\\\", false},
      {"\\tools", false},
      {"tools", false},
      {"C:tools", false},
      {"", false},
      {nullptr, false},
      // A two-byte character whose second byte has the value of "\\" is part of a name:
      // this is one folder whose name ends in "..", not a folder and its way back up.
      {"C:\\\xB1\x5C..", true},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(names_folder_below_volume_root(c.path), c.below) << (c.path ? c.path : "null");
  }
}

}  // namespace
}  // namespace installer
