// Deleting registry key trees, in the Wine prefix's registry.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>

#include "readback.h"
#include "system/system_actions.h"
#include "system/win_handles.h"

namespace installer {
namespace {

constexpr char kTree[] = "Software\\Zelnor\\PanecastKeyTreeTest";

void make_key(const std::string& path) {
  RegistryKey key;
  ASSERT_EQ(RegCreateKeyExA(HKEY_LOCAL_MACHINE, path.c_str(), 0, nullptr, 0, KEY_WRITE, nullptr,
                            key.out(), nullptr),
            ERROR_SUCCESS)
      << path;
}

// Creates `name` below the open key `parent`: relative names reach keys whose full path
// no "A" call could name.
RegistryKey make_child(HKEY parent, const std::string& name) {
  RegistryKey key;
  EXPECT_EQ(RegCreateKeyExA(parent, name.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr,
                            key.out(), nullptr),
            ERROR_SUCCESS)
      << name;
  return key;
}

class KeyTree : public ::testing::Test {
 protected:
  void SetUp() override { clear(); }
  void TearDown() override { clear(); }
  void clear() {
    // Whatever the tests left, deepest first, through open keys.
    RegistryKey tree;
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, kTree, 0, KEY_ALL_ACCESS, tree.out()) == ERROR_SUCCESS) {
      clear_below(tree.get());
      tree.reset();
      RegDeleteKeyA(HKEY_LOCAL_MACHINE, kTree);
    }
  }
  static void clear_below(HKEY key) {
    char name[256];
    for (DWORD length = sizeof name;
         RegEnumKeyExA(key, 0, name, &length, nullptr, nullptr, nullptr, nullptr) == ERROR_SUCCESS;
         length = sizeof name) {
      RegistryKey child;
      if (RegOpenKeyExA(key, name, 0, KEY_ALL_ACCESS, child.out()) != ERROR_SUCCESS) return;
      clear_below(child.get());
      child.reset();
      if (RegDeleteKeyA(key, name) != ERROR_SUCCESS) return;
    }
  }
};

TEST_F(KeyTree, DeletesEveryLevel) {
  const std::string tree = kTree;
  for (const char* below : {"\\a\\one", "\\a\\two\\three", "\\b", "\\c\\d\\e\\f"}) {
    make_key(tree + below);
  }
  EXPECT_TRUE(delete_key_tree(HKEY_LOCAL_MACHINE, kTree));
  EXPECT_FALSE(key_exists(HKEY_LOCAL_MACHINE, kTree));
  EXPECT_TRUE(key_exists(HKEY_LOCAL_MACHINE, "Software\\Zelnor"));
}

TEST_F(KeyTree, MissingKeyFails) {
  EXPECT_FALSE(delete_key_tree(HKEY_LOCAL_MACHINE, kTree));
}

// A sub-key whose full path passes 259 characters cannot be named, so not deleted,
// through the "A" calls (which convert key paths in a buffer of that size, on Windows
// as in Wine); the path is refused rather than cut, which would name another key. Wine
// grants deleting a key whatever its security descriptor says, so this is the sub-key
// that cannot be deleted here.
TEST_F(KeyTree, StopsAtASubKeyThatCannotBeDeleted) {
  const std::string tree = kTree;
  make_key(tree + "\\a");
  make_key(tree + "\\c");
  RegistryKey b = make_child(HKEY_LOCAL_MACHINE, tree + "\\b");
  RegistryKey deep = make_child(b.get(), std::string(150, 'k'));
  make_child(deep.get(), std::string(150, 'm'));

  // Returns (instead of retrying the same sub-key for ever) with a failure.
  EXPECT_FALSE(delete_key_tree(HKEY_LOCAL_MACHINE, kTree));
  EXPECT_TRUE(key_exists(HKEY_LOCAL_MACHINE, kTree));
  EXPECT_TRUE(key_exists(deep.get(), std::string(150, 'm').c_str()));
  EXPECT_FALSE(key_exists(HKEY_LOCAL_MACHINE, (tree + "\\a").c_str()));  // before it: gone
  EXPECT_TRUE(key_exists(HKEY_LOCAL_MACHINE, (tree + "\\c").c_str()));   // after it: untouched
}

}  // namespace
}  // namespace installer
