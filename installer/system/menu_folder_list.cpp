/*
 * Keeps menu-folder names in heap entries; the tail pointer makes each append constant-time.
 */
#include "system/menu_folder_list.h"

#include <cstring>
#include <new>

namespace installer {

MenuFolderList::~MenuFolderList() {
  while (head_) {
    MenuFolderEntry* next = head_->next;
    delete head_;
    head_ = next;
  }
}

bool MenuFolderList::Append(const char* name) {
  const size_t length = std::strlen(name);
  if (length >= kMenuFolderNameBytes) return false;
  auto* entry = new (std::nothrow) MenuFolderEntry;
  if (!entry) return false;
  std::memcpy(entry->name, name, length + 1);
  entry->next = nullptr;
  (tail_ ? tail_->next : head_) = entry;
  tail_ = entry;
  return true;
}

}  // namespace installer
