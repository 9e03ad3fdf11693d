// The existing sub-folders of the Programs menu, offered by the program-menu page as
// folders to put the product's shortcuts in. Filled once and kept for the whole run.
#pragma once

#include <cstddef>

namespace installer {

// Longest sub-folder name the list holds, with its terminator; longer names are left
// out rather than cut, since a cut name would name another folder.
constexpr size_t kMenuFolderNameBytes = 40;

struct MenuFolderEntry {
  char name[kMenuFolderNameBytes];
  MenuFolderEntry* next;
};

// A singly linked list in directory-enumeration order; owns its entries.
class MenuFolderList {
 public:
  MenuFolderList() = default;
  MenuFolderList(const MenuFolderList&) = delete;
  MenuFolderList& operator=(const MenuFolderList&) = delete;
  ~MenuFolderList();

  const MenuFolderEntry* first() const { return head_; }
  // Appends a copy of `name` (shorter than kMenuFolderNameBytes); false when the name
  // is too long or memory runs out.
  bool Append(const char* name);

 private:
  MenuFolderEntry* head_ = nullptr;
  MenuFolderEntry* tail_ = nullptr;
};

// Appends every plain sub-folder of `programs_dir` (attributes exactly
// FILE_ATTRIBUTE_DIRECTORY, name not starting with '.', name shorter than 40 bytes) to
// `list`. Returns the number added, or -1 when the folder cannot be listed.
int list_subfolders(MenuFolderList& list, const char* programs_dir);

}  // namespace installer
