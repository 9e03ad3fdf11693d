// The product's document types: each extension names its ProgID, whose icon and open
// command point at the program in the install folder.
#include "system/bounded_text.h"
#include "system/file_type_keys.h"
#include "system/install_dir_paths.h"
#include "system/registry_write.h"

namespace installer {

const FileTypeKeys& file_type_keys(FileType type) {
  static const FileTypeKeys kKeys[] = {
      {".zmv", "Zelnor_zmv", "znplayer.exe"},
      {".zwb", "Zelnor_zwb", "zndraw.exe"},
      {".vot", "Zelnor_vote", "znvoteedit.exe"},
  };
  return kKeys[static_cast<int>(type)];
}

bool register_file_type(FileType type) {
  const FileTypeKeys& keys = file_type_keys(type);
  char program[MAX_PATH];
  char icon_key[MAX_PATH];
  char command_key[MAX_PATH];
  // The program path is the bounded part; the suffixes only add a few bytes. Neither the
  // path nor %1 is quoted, as the shell has always read these commands.
  char icon[MAX_PATH + 8];
  char command[MAX_PATH + 8];
  if (!install_dir_path(program, keys.program)) return false;
  JoinText(icon, program, ",0");
  JoinText(command, program, " %1");
  JoinText(icon_key, keys.prog_id, "\\DefaultIcon");
  JoinText(command_key, keys.prog_id, "\\Shell\\Open\\Command");

  const TextValue type_name[] = {{nullptr, keys.prog_id}};
  const TextValue icon_value[] = {{nullptr, icon}};
  const TextValue command_value[] = {{nullptr, command}};
  return write_key_values(HKEY_CLASSES_ROOT, keys.extension, type_name) &&
         write_key_values(HKEY_CLASSES_ROOT, icon_key, icon_value) &&
         write_key_values(HKEY_CLASSES_ROOT, command_key, command_value);
}

}  // namespace installer
