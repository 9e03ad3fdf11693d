/*
 * Runs each integration group through every action and then reports whether all of them succeeded.
 * Shortcut results go to the feedback object through a plain callback.
 */
#include "engine/install_integration.h"

#include "system/system_actions.h"

namespace installer {
namespace {

// context is the InstallFeedback that make_shortcuts stored in the report.
void report_shortcut(void* context, const char* link_path, bool created) {
  static_cast<InstallFeedback*>(context)->shortcut_done(link_path, created);
}

}  // namespace

void make_shortcuts(InstallFeedback& feedback) {
  ShortcutReport report;
  report.shortcut_done = report_shortcut;
  report.context = &feedback;
  create_shortcuts(report);
}

bool write_registry_entries() {
  // Non-short-circuiting: every action runs even after one has failed.
  const bool product = write_product_key();
  const bool uninstall = write_uninstall_entry();
  const bool run = write_run_entry();
  return product && uninstall && run;
}

bool register_components() {
  // &= evaluates each later call even after a failure; && would skip the rest.
  bool all = register_sample_grabber();
  all &= register_component(Component::kExecRelay);
  all &= register_component(Component::kImageOle);
  all &= register_file_type(FileType::kMovie);
  all &= register_file_type(FileType::kWhiteboard);
  all &= register_file_type(FileType::kVote);
  all &= install_virtual_printer();
  all &= register_component(Component::kGrabber);
  return all;
}

}  // namespace installer
