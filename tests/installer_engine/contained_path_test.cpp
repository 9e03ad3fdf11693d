// The rule for names read from a package or an uninstall log: which spellings stay inside
// the folder they are joined to, and which ones Windows would read as somewhere else.
#include "engine/contained_path.h"

#include <gtest/gtest.h>

namespace installer {
namespace {

TEST(ContainedName, PlainNamesBelowTheFolderAreAccepted) {
  const char* const names[] = {
      "panecast.exe",
      "lib\\panecast.dll",
      "lib/panecast.dll",  // "/" is a separator like "\"
      "doc\\guide\\readme.txt",
      "a..b\\.config",
      "...x",
      " leading space",
      "COM10",
      "CONSOLE.txt",
      "NULL",
      "lpt",
      // A second byte 0x5C of a two-byte character is no separator.
      "\x95\x5C\\x.txt",
      // Characters no file name may hold stay where they are: the file system refuses
      // the file itself.
      "bad?.txt", "*.dll", "a|b", "a<b>", "a\"b", "a\tb",
  };
  for (const char* name : names) EXPECT_TRUE(is_contained_name(name)) << name;
}

TEST(ContainedName, EverySpellingThatLeadsElsewhereIsRefused) {
  const char* const names[] = {
      "",
      // Parent and current parts, with either separator or both.
      "..", ".", "..\\x.txt", "../x.txt", "sub/../../../x.txt", "sub\\..\\..\\x.txt",
      "sub/..\\../x", ".\\x", "x\\.", "x/..",
      // Windows drops trailing dots and spaces, so these parts become "..", "." or
      // another name than the one read.
      ".. \\x", ". .\\x", "...\\x", "x.\\y", "x \\y", "x.", "x ", "x. . ",
      // Rooted, drive, drive-relative, UNC and device-namespace forms.
      "\\Windows\\x.dll", "/etc/x", "C:\\x.dll", "C:x.dll", "\\\\?\\C:\\x", "\\\\.\\C:\\x",
      "\\\\server\\share\\x", "//server/share/x", "\\??\\C:\\x",
      // Alternate data streams.
      "x.txt:stream", "x.txt::$DATA", "lib\\x:y",
      // Device names, in any case, with an extension, with spaces before it.
      "CON", "con.txt", "lib\\NUL", "COM1", "lpt9.log", "AUX .txt", "CONOUT$", "prn.tar.gz",
      "Com0",
      // Empty parts: a doubled or final separator.
      "lib\\", "lib\\\\x", "lib//x", "lib/",
      // A first byte without a valid second byte: the system may read the next byte alone.
      "\x95", "\x95/..\\x", "a\x81\x20",
  };
  for (const char* name : names) EXPECT_FALSE(is_contained_name(name)) << name;
}

TEST(ContainedRest, APathIsInsideOnlyAsTheFolderAndAContainedName) {
  struct Case {
    const char* path;
    const char* folder;
    const char* rest;  // null: not inside
  };
  const Case cases[] = {
      {"C:\\Programs\\Zelnor\\a.lnk", "C:\\Programs", "Zelnor\\a.lnk"},
      {"C:\\Programs\\Zelnor\\a.lnk", "C:\\Programs\\", "Zelnor\\a.lnk"},
      {"c:\\programs\\a.lnk", "C:\\Programs", "a.lnk"},
      {"C:\\Programs/a.lnk", "C:\\Programs", "a.lnk"},
      // The folder itself, its parent, a sibling sharing its start, a climb out of it.
      {"C:\\Programs", "C:\\Programs", nullptr},
      {"C:\\Programs\\", "C:\\Programs", nullptr},
      {"C:\\", "C:\\Programs", nullptr},
      {"C:\\Programs Old\\a.lnk", "C:\\Programs", nullptr},
      {"C:\\Programs\\..\\a.lnk", "C:\\Programs", nullptr},
      {"C:\\Programs\\Zelnor\\..\\..\\a.lnk", "C:\\Programs", nullptr},
      {"C:\\Programs\\CON", "C:\\Programs", nullptr},
      {"D:\\Programs\\a.lnk", "C:\\Programs", nullptr},
      {"C:\\Programs\\a.lnk", "", nullptr},
      // "表" is 0xB1 0x5C: the folder "C:\表" ends in a character, not a separator, and
      // the path "C:\表x" does not start with "C:\" + "\".
      {"C:\\\xB1\x5C\\a.lnk", "C:\\\xB1\x5C", "a.lnk"},
      {"C:\\\xB1\x5Cx.lnk", "C:\\\xB1", nullptr},
  };
  for (const Case& c : cases) {
    const char* rest = contained_rest(c.path, c.folder);
    if (c.rest) {
      EXPECT_STREQ(rest, c.rest) << c.path << " in " << c.folder;
    } else {
      EXPECT_EQ(rest, nullptr) << c.path << " in " << c.folder;
    }
  }
}

}  // namespace
}  // namespace installer
