#include "engine/install_worker.h"

#include <cstring>
#include <memory>
#include <new>

#include "engine/contained_path.h"
#include "engine/exclusive_open.h"
#include "engine/field_cursor.h"
#include "engine/install_integration.h"
#include "engine/install_settings.h"
#include "engine/package_format.h"
#include "engine/path_text.h"
#include "engine/stream_extract.h"
#include "engine/stub_config.h"
#include "engine/uninstaller_file.h"
#include "system/bounded_text.h"
#include "system/folder_creation.h"
#include "system/resolved_path.h"
#include "system/win_handles.h"

namespace installer {
namespace {

bool read_exactly(HANDLE file, void* out, DWORD size) {
  DWORD got = 0;
  return ReadFile(file, out, size, &got, nullptr) && got == size;
}

bool read_u32(HANDLE file, uint32_t& value) {
  uint8_t bytes[4];
  if (!read_exactly(file, bytes, sizeof bytes)) return false;
  value = load_u32(bytes);
  return true;
}

bool seek_to(HANDLE file, uint32_t position) {
  return SetFilePointer(file, static_cast<LONG>(position), nullptr, FILE_BEGIN) == position;
}

bool current_position(HANDLE file, uint32_t& position) {
  const DWORD at = SetFilePointer(file, 0, nullptr, FILE_CURRENT);
  if (at == INVALID_SET_FILE_POINTER) return false;
  position = at;
  return true;
}

class FileStream : public PackageStream {
 public:
  explicit FileStream(HANDLE file) : file_(file) {}
  size_t read(uint8_t* buffer, size_t capacity) override {
    DWORD got = 0;
    if (!ReadFile(file_, buffer, static_cast<DWORD>(capacity), &got, nullptr)) return 0;
    return got;
  }

 private:
  HANDLE file_;
};

class FileTarget : public ExtractTarget {
 public:
  explicit FileTarget(HANDLE file) : file_(file) {}
  bool write(const uint8_t* data, size_t size) override {
    DWORD written = 0;
    return WriteFile(file_, data, static_cast<DWORD>(size), &written, nullptr) &&
           written == size;
  }

 private:
  HANDLE file_;
};

bool exists(const char* path) { return GetFileAttributesA(path) != INVALID_FILE_ATTRIBUTES; }

// An existing file may be overwritten when nobody holds it open; its read-only and hidden
// attributes are cleared first so that it can be.
bool free_to_overwrite(const char* path) {
  if (!exists(path)) return true;
  SetFileAttributesA(path, FILE_ATTRIBUTE_NORMAL);
  return opens_exclusively(path);
}

enum class FileOutcome { kWritten, kSkipped, kStop };

// Writes one record's stream to `destination`, asking what to do while it cannot be
// created. The package is left somewhere inside or after the stream.
FileOutcome write_file(HANDLE package, const char* destination, const char* name,
                       bool path_fits, uint32_t csize, InstallFeedback& feedback) {
  for (;;) {
    FileHandle target;
    if (path_fits) {
      target.reset(CreateFileA(destination, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                               FILE_ATTRIBUTE_NORMAL, nullptr));
    }
    if (target) {
      FileStream stream(package);
      FileTarget output(target.get());
      const ExtractResult result = extract_stream(output, stream);
      target.reset();
      if (result.complete && result.consumed == csize) {
        feedback.file_copied(destination, name);
        return FileOutcome::kWritten;
      }
      DeleteFileA(destination);
      feedback.extraction_failed(destination);
      return FileOutcome::kStop;
    }
    switch (feedback.cannot_create(destination, name)) {
      case CreateChoice::kIgnore:
        return FileOutcome::kSkipped;
      case CreateChoice::kRetry:
        continue;
      case CreateChoice::kAbort:
        return FileOutcome::kStop;
    }
  }
}

// Reads one record's name field; false when it is cut short or holds no terminated text.
bool read_file_name(HANDLE package, FileEntry& entry) {
  char field[kEntryTextBytes];
  FieldCursor cursor(reinterpret_cast<const uint8_t*>(field), sizeof field);
  return read_exactly(package, field, sizeof field) && cursor.read_text(entry.name);
}

// Every name of the file table is checked before anything is written, so that a package
// naming a place outside the install folder writes nothing at all. A table that cannot be
// read on is left to the extraction, which reports the file where it breaks off. The
// package is back at the first record afterwards.
bool file_names_contained(HANDLE package, uint32_t file_count) {
  uint32_t table_start = 0;
  if (!current_position(package, table_start)) return false;
  bool contained = true;
  for (uint32_t i = 0; i < file_count; ++i) {
    FileEntry entry;
    uint32_t csize = 0;
    uint32_t stream_start = 0;
    if (!read_file_name(package, entry)) break;
    if (!is_contained_name(entry.name)) {
      contained = false;
      break;
    }
    if (!read_u32(package, csize) || !current_position(package, stream_start) ||
        stream_start > UINT32_MAX - csize || !seek_to(package, stream_start + csize)) {
      break;
    }
  }
  return seek_to(package, table_start) && contained;
}

// Extracts every record of the file table into install_dir (which ends with "\",
// `folder_length` bytes long). False when the installation has to stop.
bool install_files(HANDLE package, size_t folder_length, InstallFeedback& feedback) {
  InstallSettings& settings = install_settings();
  settings.installed_files.clear();
  for (uint32_t i = 0; i < settings.file_count; ++i) {
    // Every name this loop can reach passed file_names_contained already.
    FileEntry entry;
    if (!read_file_name(package, entry)) {
      feedback.install_failed();
      return false;
    }
    settings.installed_files.push_back(entry);

    // A destination past the path limit is never composed; it is reported in full
    // (folder and name fit this buffer) and handled like one that cannot be created.
    char destination[kPathBytes + kEntryTextBytes];
    JoinText(destination, settings.install_dir, entry.name);
    const bool path_fits = std::strlen(destination) < kPathBytes;
    if (path_fits && !lies_inside(destination, settings.install_dir)) {
      feedback.install_failed();
      return false;
    }
    char last_folder[MAX_PATH] = "";
    char own_name[MAX_PATH] = "";
    if (path_fits) {
      switch (create_folders(destination, folder_length, last_folder, own_name)) {
        case kFolderCreationFailed:
          feedback.folder_failed(last_folder);
          return false;
        case kFolderCreated:
          feedback.folder_created(last_folder);
          break;
        case kFolderExisted:
          break;
      }
    } else {
      const char* slash = std::strrchr(entry.name, '\\');
      JoinText(own_name, slash ? slash + 1 : entry.name);
    }

    uint32_t csize = 0;
    uint32_t stream_start = 0;
    if (!read_u32(package, csize) || !current_position(package, stream_start)) {
      feedback.install_failed();
      return false;
    }
    if (path_fits && !free_to_overwrite(destination)) {
      feedback.file_in_use(destination);
      return false;
    }
    if (write_file(package, destination, own_name, path_fits, csize, feedback) ==
        FileOutcome::kStop) {
      return false;
    }
    feedback.file_done();
    if (stream_start > UINT32_MAX - csize || !seek_to(package, stream_start + csize)) {
      feedback.install_failed();
      return false;
    }
  }
  return true;
}

// The first package_offset bytes of the setup program, owned; null on a short read or
// when memory runs out.
std::unique_ptr<uint8_t[]> read_program_image(HANDLE package, uint32_t length) {
  std::unique_ptr<uint8_t[]> image(new (std::nothrow) uint8_t[length ? length : 1]);
  if (!image || !seek_to(package, 0) || !read_exactly(package, image.get(), length)) {
    return nullptr;
  }
  return image;
}

}  // namespace

bool run_install(const SetupProgramFile& program, InstallFeedback& feedback) {
  InstallSettings& settings = install_settings();
  FileHandle package;
  for (;;) {
    package.reset(CreateFileA(program.path, GENERIC_READ, FILE_SHARE_READ, nullptr,
                              OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (package) break;
    if (!feedback.retry_open_program(program.path)) return false;
  }
  if (!seek_to(package.get(), settings.file_table_offset) ||
      !read_u32(package.get(), settings.file_count) ||
      !file_names_contained(package.get(), settings.file_count)) {
    feedback.install_failed();
    return false;
  }
  feedback.set_range(settings.file_count + 100);

  // The folder must leave room for "Uninstall.exe" below it: a folder too long for that
  // would get files that nothing could ever remove.
  char uninstaller_path[kPathBytes];
  if (!ends_with_separator(settings.install_dir) &&
      !JoinText(settings.install_dir, settings.install_dir, "\\")) {
    feedback.install_folder_failed(settings.install_dir);
    return false;
  }
  const size_t folder_length = std::strlen(settings.install_dir);
  if (!JoinText(uninstaller_path, settings.install_dir, kUninstallerName)) {
    feedback.install_folder_failed(settings.install_dir);
    return false;
  }
  if (!exists(settings.install_dir)) {
    char last_folder[MAX_PATH];
    char rest[MAX_PATH];
    if (create_folders(settings.install_dir, 0, last_folder, rest) == kFolderCreationFailed) {
      feedback.install_folder_failed(settings.install_dir);
      return false;
    }
  }
  feedback.output_folder(settings.install_dir);

  if (!free_to_overwrite(uninstaller_path)) {
    feedback.file_in_use(uninstaller_path);
    return false;
  }
  if (!install_files(package.get(), folder_length, feedback)) return false;
  make_shortcuts(feedback);

  std::unique_ptr<uint8_t[]> image = read_program_image(package.get(), program.package_offset);
  if (!image) {
    feedback.install_failed();
    return false;
  }
  const bool written = write_uninstaller_with(uninstaller_path, image.get(),
                                              program.package_offset, program.run_marker,
                                              program.package_offset, settings);
  if (written) {
    SetFileAttributesA(uninstaller_path,
                       GetFileAttributesA(uninstaller_path) | FILE_ATTRIBUTE_HIDDEN);
  } else {
    DeleteFileA(uninstaller_path);
  }
  feedback.uninstaller_done(uninstaller_path, written);
  image.reset();
  package.reset();

  // From here on the installation has succeeded whatever these report.
  feedback.registry_done(write_registry_entries());
  feedback.components_done(register_components());
  feedback.finished(settings.file_count);
  return true;
}

bool running_setup_program(char (&path)[MAX_PATH], SetupProgramFile& program) {
  const DWORD length = GetModuleFileNameA(nullptr, path, MAX_PATH);
  if (length == 0 || length >= MAX_PATH) return false;
  program.path = path;
  program.package_offset = stub_config.package_offset;
  program.run_marker = stub_config.run_marker;
  return true;
}

}  // namespace installer
