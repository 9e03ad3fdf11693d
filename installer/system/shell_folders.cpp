/*
 * Turns a CSIDL identifier into a file-system path through the shell's item identifier list, which
 * ItemIdList frees when it goes out of scope.
 */
#include "system/shell_folders.h"

#include <shlobj.h>

namespace installer {
namespace {

// Owns an item identifier list the shell allocated for us.
class ItemIdList {
 public:
  ItemIdList() = default;
  ItemIdList(const ItemIdList&) = delete;
  ItemIdList& operator=(const ItemIdList&) = delete;
  // CoTaskMemFree accepts null, so a failed lookup frees nothing.
  ~ItemIdList() { CoTaskMemFree(pidl_); }
  LPITEMIDLIST* out() { return &pidl_; }
  LPCITEMIDLIST get() const { return pidl_; }

 private:
  LPITEMIDLIST pidl_ = nullptr;
};

}  // namespace

bool special_folder_path(char (&out)[MAX_PATH], int csidl) {
  out[0] = '\0';
  ItemIdList folder;
  if (FAILED(SHGetSpecialFolderLocation(nullptr, csidl, folder.out()))) return false;
  // out is emptied again, so any failure leaves an empty text.
  if (!SHGetPathFromIDListA(folder.get(), out)) {
    out[0] = '\0';
    return false;
  }
  return true;
}

}  // namespace installer
