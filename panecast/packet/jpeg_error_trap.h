// libjpeg reports a fatal error by calling error_exit, whose default ends the process.
// The tile coder and decoder install this trap instead: error_exit jumps back to the
// caller's setjmp point, and messages (warnings included) are counted, never printed.
#pragma once

#include <csetjmp>
#include <cstdio>

#include <jpeglib.h>

namespace panecast {

struct JpegErrorTrap {
  jpeg_error_mgr manager;  // first member: libjpeg hands back a pointer to it
  std::jmp_buf escape;
};

// Fills the trap's manager and returns it for `cinfo.err`. Before any libjpeg call the
// caller does `if (setjmp(trap.escape))` and, on the jump, destroys its libjpeg object.
// Warnings are counted in manager.num_warnings.
jpeg_error_mgr* InstallJpegErrorTrap(JpegErrorTrap* trap);

}  // namespace panecast
