// The string table and licence text as the setup program loads them: LoadStringA
// under code page 936 (the test runs with LC_ALL=zh_CN.UTF-8) and FindResource.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "resources/resource_ids.h"

namespace installer {
namespace {

std::string LoadText(UINT id) {
  char text[800];
  const int length = LoadStringA(GetModuleHandleA(nullptr), id, text, sizeof text);
  return std::string(text, length > 0 ? size_t(length) : 0);
}

TEST(StringTable, RunsUnderCodePage936) { ASSERT_EQ(GetACP(), 936u); }

// Expected bytes are the texts encoded to GBK outside this program.
TEST(StringTable, LoadsCodePage936Bytes) {
  struct {
    UINT id;
    const char* gbk;
  } cases[] = {
      {8, "\x25\x73\x20\x25\x73\x20\xA3\xAD\xA3\xAD\x20\xB0\xB2\xD7\xB0\xB3\xCC\xD0\xF2\xCF\xF2\xB5\xBC"},  // %s %s －－ 安装程序向导
      {10, "\x20\x5A\x65\x6C\x6E\x6F\x72\x20"},  //  Zelnor
      {11, "\xD0\xB6\xD4\xD8\x20\x20\x25\x73"},  // 卸载  %s
      {77, "\x0D\x0A\x0D\x0A\xA1\xB0\xB3\xCC\xD0\xF2\xA1\xB1\xB2\xCB\xB5\xA5\xCE\xC4\xBC\xFE\xBC\xD0\xA3\xBA\x0D\x0A\x20\x20\x20\x20"},  // \r\n\r\n“程序”菜单文件夹：\r\n
      {90, "\xCC\xE1\xCA\xBE\xA3\xA1"},  // 提示！
      {93, "\xD2\xD1\xCD\xEA\xB3\xC9"},  // 已完成
      {94, "\xC4\xFA\xC8\xB7\xCA\xB5\xD2\xAA\xCD\xCB\xB3\xF6\x20\x25\x73\x20\x25\x73\x20\xB0\xB2\xD7\xB0\xB3\xCC\xD0\xF2\xA3\xBF"},  // 您确实要退出 %s %s 安装程序？
      {112, "\xB0\xB2\xD7\xB0\xC2\xB7\xBE\xB6\xB3\xAC\xB3\xF6\xC1\xCB\xD7\xEE\xB4\xF3\xB3\xA4\xB6\xC8\xA3\xA1\x0A\x0A\xCF\xB5\xCD\xB3\xBD\xAB\xCE\xDE\xB7\xA8\xB4\xB4\xBD\xA8\xCE\xC4\xBC\xFE\xBC\xD0\xA3\xAC\xC7\xEB\xD6\xD8\xD0\xC2\xCA\xE4\xC8\xEB\xA1\xA3"},  // 安装路径超出了最大长度！\n\n系统将无法创建文件夹，请重新输入。
      {130, "\xB4\xB4\xBD\xA8\xCE\xC4\xBC\xFE\xBC\xD0\x20\xA1\xB0\x25\x73\xA1\xB1\x20\xCA\xA7\xB0\xDC\xA3\xA1\x0A\x0A\xD4\xAD\xD2\xF2\xBF\xC9\xC4\xDC\xCA\xC7\xCA\xE4\xC8\xEB\xB5\xC4\xC4\xB3\xB8\xF6\xCE\xC4\xBC\xFE\xBC\xD0\xC3\xFB\xB9\xFD\xB3\xA4\xA3\xAC\xBB\xF2\xCA\xC7\xC2\xB7\xBE\xB6\xD6\xD0\xB4\xE6\xD4\xDA\xC8\xE7\xCF\xC2\xB7\xC7\xB7\xA8\xD7\xD6\xB7\xFB\xA3\xBA\x20\x20\x5C\x2F\x3A\x2A\x3F\x22\x3C\x3E\x7C\x0A\x0A\xC7\xEB\xD6\xD8\xD0\xC2\xD1\xA1\xD4\xF1\xC2\xB7\xBE\xB6\xA1\xA3"},  // 创建文件夹 “%s” 失败！\n\n原因可能是输入的某个文件夹名过长，或是路径中存在如下非法字符：  \/:*?"<>|\n\n请重新选择路径。
  };
  for (const auto& c : cases) EXPECT_EQ(LoadText(c.id), c.gbk) << "string " << c.id;
}

TEST(StringTable, HoldsEveryTextTheProgramUses) {
  // 15-17, 48-57 and 68 belong to pages the program never shows; 13, 14, 103, 111,
  // 115, 123, 135, 139 and 142-145 are not used by it.
  const int unused[] = {13, 14, 15, 16, 17, 48, 49, 50, 51, 52, 53, 54, 55, 56, 57,
                        68, 103, 111, 115, 123, 135, 139, 142, 143, 144, 145};
  for (UINT id = 1; id <= 145; ++id) {
    bool expected = true;
    for (int skip : unused) expected = expected && int(id) != skip;
    EXPECT_EQ(!LoadText(id).empty(), expected) << "string " << id;
  }
}

TEST(StringTable, CutsATextToTheCallersBuffer) {
  char small[7];
  std::memset(small, 'x', sizeof small);
  // Three two-byte characters and the terminator need 7 bytes.
  EXPECT_EQ(LoadStringA(GetModuleHandleA(nullptr), 93, small, sizeof small), 6);
  EXPECT_STREQ(small, "\xD2\xD1\xCD\xEA\xB3\xC9");
}

TEST(LicenseText, IsCodePage936WithCrLfLines) {
  HRSRC found = FindResourceA(nullptr, MAKEINTRESOURCEA(kLicenseTextId), kLicenseTextType);
  ASSERT_NE(found, nullptr);
  const DWORD size = SizeofResource(nullptr, found);
  const char* text = static_cast<const char*>(LockResource(LoadResource(nullptr, found)));
  ASSERT_NE(text, nullptr);
  // The setup program copies it into a 3000-byte buffer with a terminator.
  EXPECT_GT(size, 500u);
  EXPECT_LT(size, 3000u);
  int lines = 0;
  for (DWORD i = 0; i < size; ++i) {
    if (text[i] == '\n') {
      ++lines;
      EXPECT_TRUE(i > 0 && text[i - 1] == '\r') << "bare LF at byte " << i;
    }
  }
  EXPECT_GT(lines, 10);
  EXPECT_GT(MultiByteToWideChar(936, MB_ERR_INVALID_CHARS, text, int(size), nullptr, 0), 0);
}

}  // namespace
}  // namespace installer
