// The installed "Uninstall.exe" cannot delete the folder it runs from: started without
// arguments it copies itself to the temporary folder and starts the copy with the
// product's folder, then ends.
#pragma once

namespace installer {

// Copies the running program to a new "zz~" file of the temporary folder and starts it
// with the quoted folder of the running program, without waiting. The copy is left
// behind. False when any step fails.
bool start_uninstaller_copy();

}  // namespace installer
