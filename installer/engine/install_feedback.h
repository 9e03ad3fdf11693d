// What the install worker has to say while it runs, independent of who listens: the
// wizard's progress page with its message boxes, or the program driving a silent run.
// Each form turns these events into its own lines, boxes or status codes.
#pragma once

#include <cstdint>

namespace installer {

enum class CreateChoice { kAbort, kRetry, kIgnore };

class InstallFeedback {
 public:
  virtual ~InstallFeedback() = default;

  // The setup program's own file cannot be opened; true: try again.
  virtual bool retry_open_program(const char* path) = 0;
  // The package cannot be read on (failed seek, short read, corrupt record, no memory).
  virtual void install_failed() = 0;
  virtual void set_range(uint32_t upper) = 0;
  // The install folder cannot be created, or is too long for the files below it.
  virtual void install_folder_failed(const char* folder) = 0;
  virtual void output_folder(const char* folder) = 0;
  // An existing destination cannot be opened exclusively.
  virtual void file_in_use(const char* path) = 0;
  virtual void folder_failed(const char* folder) = 0;
  virtual void folder_created(const char* folder) = 0;
  // `name` is the file's own name, the part of `path` after its last "\".
  virtual void file_copied(const char* path, const char* name) = 0;
  // The destination was deleted again: its stream was corrupt or of another length.
  virtual void extraction_failed(const char* path) = 0;
  // The destination cannot be created (or its path would pass the path limit).
  virtual CreateChoice cannot_create(const char* path, const char* name) = 0;
  virtual void file_done() = 0;
  virtual void shortcut_done(const char* link_path, bool created) = 0;
  virtual void uninstaller_done(const char* path, bool written) = 0;
  virtual void registry_done(bool all_written) = 0;
  virtual void components_done(bool all_registered) = 0;
  virtual void finished(uint32_t file_count) = 0;
};

}  // namespace installer
