#include "packet/jpeg_error_trap.h"

namespace panecast {

namespace {

void JumpBack(j_common_ptr cinfo) {
  auto* trap = reinterpret_cast<JpegErrorTrap*>(cinfo->err);
  std::longjmp(trap->escape, 1);
}

// A library on a presenter or attendee has no console to print to.
void StayQuiet(j_common_ptr) {}

}  // namespace

jpeg_error_mgr* InstallJpegErrorTrap(JpegErrorTrap* trap) {
  jpeg_error_mgr* manager = jpeg_std_error(&trap->manager);
  manager->error_exit = JumpBack;
  manager->output_message = StayQuiet;
  return manager;
}

}  // namespace panecast
