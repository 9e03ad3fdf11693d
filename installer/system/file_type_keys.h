// The registry names of the product's document types, shared by their registration and
// their removal.
#pragma once

#include "system/system_actions.h"

namespace installer {

struct FileTypeKeys {
  const char* extension;  // key under HKEY_CLASSES_ROOT, default value = prog_id
  const char* prog_id;    // with DefaultIcon and Shell\Open\Command below it
  const char* program;    // file name in the install folder that opens the type
};

constexpr FileType kFileTypes[] = {FileType::kMovie, FileType::kWhiteboard, FileType::kVote};

const FileTypeKeys& file_type_keys(FileType type);

}  // namespace installer
