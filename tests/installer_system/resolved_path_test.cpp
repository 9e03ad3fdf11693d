// The system's own reading of a joined path, under Wine: whatever the spelling, a path
// counts as inside a folder only where the file system would open it there.
#include "system/resolved_path.h"

#include <gtest/gtest.h>

#include <string>

namespace installer {
namespace {

const std::string kFolder = "C:\\Program Files\\Zelnor";

TEST(ResolvedPath, WhatTheSystemResolvesOutsideTheFolderIsNotBelowIt) {
  struct Case {
    std::string path;
    bool below;
  };
  const Case cases[] = {
      {kFolder + "\\a.txt", true},
      {kFolder + "\\lib\\a.dll", true},
      {kFolder + "\\lib/a.dll", true},
      {"c:\\program files\\ZELNOR\\a.txt", true},
      {kFolder + "\\lib\\..\\a.txt", true},  // resolves to a place inside
      {kFolder, false},
      {kFolder + "\\", false},
      {kFolder + "\\.", false},
      {kFolder + "\\..\\x.txt", false},
      {kFolder + "\\sub/../../../x.txt", false},
      {kFolder + "\\lib\\..\\..\\Zelnor2\\x.txt", false},
      {kFolder + "2\\x.txt", false},
      {"C:\\Program Files\\x.txt", false},
      {"D:\\Program Files\\Zelnor\\x.txt", false},
      {"\\\\server\\share\\Zelnor\\x.txt", false},
      {"\\\\.\\C:\\Program Files\\Zelnor\\x.txt", false},
  };
  for (const Case& c : cases) EXPECT_EQ(resolves_below(kFolder.c_str(), c.path.c_str()), c.below) << c.path;
  // A final separator on the folder changes nothing.
  EXPECT_TRUE(resolves_below((kFolder + "\\").c_str(), (kFolder + "\\a.txt").c_str()));
}

TEST(ResolvedPath, LiesInsideNeedsAPlainNameAndTheSystemsAgreement) {
  struct Case {
    std::string path;
    bool inside;
  };
  const Case cases[] = {
      {kFolder + "\\Panecast.lnk", true},
      {kFolder + "\\Zelnor Panecast\\Panecast.lnk", true},
      // Resolves inside, but is not a plain name: a log never names such a path.
      {kFolder + "\\lib\\..\\Panecast.lnk", false},
      {kFolder + "\\CON", false},
      {kFolder + "\\x.lnk:stream", false},
      {kFolder + "\\..\\Panecast.lnk", false},
      {kFolder, false},
  };
  for (const Case& c : cases) EXPECT_EQ(lies_inside(c.path.c_str(), kFolder.c_str()), c.inside) << c.path;
}

}  // namespace
}  // namespace installer
