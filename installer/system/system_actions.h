// The actions that make an installed product known to Windows outside its install
// folder (shortcuts, registry entries, component registration, file types, printer),
// and the removal of the registry part. Each works from install_settings(), reports
// success as a boolean, and never stops the installation or removal that calls it:
// the workers turn the results into their detail lines or statuses.
#pragma once

#include <windows.h>

namespace installer {

// What became of one shortcut: its .lnk path and whether it was made. A path that
// would not fit MAX_PATH is reported whole, as not made.
struct ShortcutReport {
  void (*shortcut_done)(void* context, const char* link_path, bool created) = nullptr;
  void* context = nullptr;
};

// The shell folders of the four shortcut groups as this user has them: the Programs
// folder (the program-menu folder goes below it), the Start menu, the desktop and Quick
// Launch; the all-users ones for the Programs folder and the Start menu when `all_users`,
// the all-users desktop always. An empty text where the shell has no such folder.
// Shortcuts are made, and deleted again, only inside these.
struct ShortcutFolders {
  char programs[MAX_PATH] = "";
  char start_menu[MAX_PATH] = "";
  char desktop[MAX_PATH] = "";
  char quick_launch[MAX_PATH] = "";
};
ShortcutFolders shortcut_folders(bool all_users);

// Makes the shortcuts of the four groups (program menu, Start menu, desktop, Quick
// Launch) that the settings ask for, reporting each one. Fills the four link lists
// with the links made, and appends menu_folder to programs_dir after the program-menu
// group. A link is made only where it lies inside its group's folder, and the program-menu
// folder only below programs_dir (resolved_path.h). COM is initialised on the calling
// thread for the duration.
void create_shortcuts(const ShortcutReport& report);

// One .lnk file at `link_path` pointing at `target`, working folder install_dir. The
// caller has COM initialised. False when the link object cannot be made or saved.
bool create_shell_link(const char* target, const char* link_path);

// HKLM "Software\Zelnor\<product_name>": InstallPath, Exe, Version, GUID.
bool write_product_key();
// HKLM "...\CurrentVersion\Uninstall\<product_name>": the Add/Remove Programs values.
bool write_uninstall_entry();
// HKLM "...\CurrentVersion\Run": the main program, named by its base name.
bool write_run_entry();

// Places "qedit.dll" in the system folder (unless it has one) and registers its Sample
// Grabber filter by hand.
bool register_sample_grabber();

// The self-registering components carried in the package.
enum class Component {
  kExecRelay,   // "ExecRelay.ocx": copied when the system folder lacks it
  kImageOle,    // "znimgoleEx.dll": moved into the system folder
  kGrabber,     // "zngrabber.ax": moved into the system folder
};
// Places the component in the system folder and calls its DllRegisterServer; true when
// that reports success.
bool register_component(Component component);

// The product's document types.
enum class FileType {
  kMovie,       // ".zmv", opened by znplayer.exe
  kWhiteboard,  // ".zwb", opened by zndraw.exe
  kVote,        // ".vot", opened by znvoteedit.exe
};
bool register_file_type(FileType type);

// Calls "InstallZelnorVPrinter" of the package's "prnsetup.dll".
bool install_virtual_printer();

// Deletes the product key, the uninstall entry, the Run value and the three file types;
// every step runs, true only when all succeeded.
bool remove_registry_entries();

// Deletes `subkey` of `root` with everything below it. Stops, leaving the tree, at the
// first sub-key that cannot be deleted.
bool delete_key_tree(HKEY root, const char* subkey);

// The folder the components are placed in: the all-users system folder, or
// "<SystemRoot>\system". False when it cannot be found or would not fit.
bool system_folder(char (&out)[MAX_PATH]);

}  // namespace installer
