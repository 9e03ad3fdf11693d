// The installed "Uninstall.exe" cannot delete the folder it runs from: started without
// arguments it copies itself to the temporary folder and starts the copy with the
// product's folder, then ends.
#pragma once

namespace installer {

// Copies the running program to a new "zz~" file of the temporary folder and starts it
// with the quoted folder of the running program, without waiting. The copy is left
// behind. False when any step fails.
bool start_uninstaller_copy();

// The copy's side of the hand-over. The launcher may still be ending when its copy starts,
// its running image the folder's "Uninstall.exe"; the in-use scan would take that for a
// program of the product still running. Waits, at most `ms` milliseconds, until that file
// can be opened exclusively or is not there. Does not wait when the running program is that
// file itself.
void wait_for_launcher_exit(const char* install_dir, unsigned ms);

}  // namespace installer
