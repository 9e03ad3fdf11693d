// The Sample Grabber filter of the DirectShow editing library, which the product uses
// but whose library does not register it: placed and registered by hand.
#include <cstring>

#include "system/bounded_text.h"
#include "system/install_dir_paths.h"
#include "system/registry_write.h"
#include "system/system_actions.h"

namespace installer {
namespace {

constexpr char kGrabberClassKey[] = "CLSID\\{C1F400A0-3F08-11D3-9F0B-006008039E37}";
constexpr char kGrabberServerKey[] =
    "CLSID\\{C1F400A0-3F08-11D3-9F0B-006008039E37}\\InprocServer32";
// The instance of the filter in the legacy DirectShow filter category.
constexpr char kGrabberInstanceKey[] =
    "CLSID\\{083863F1-70DE-11d0-BD40-00A0C911CE86}\\Instance\\"
    "{C1F400A0-3F08-11D3-9F0B-006008039E37}";

// The filter's registration record (version 2, little-endian words): merit "do not
// use", an input pin tagged 0pi3 and an output pin tagged 1pi3 (flags 8), each with one
// media type tagged 0ty3 whose major and minor type point at the null GUID at offset
// 96, meaning any type.
constexpr BYTE kFilterData[112] = {
    0x02, 0x00, 0x00, 0x00, 0x00, 0x00, 0x20, 0x00, 0x02, 0x00, 0x00, 0x00, 0x00, 0x00,
    0x00, 0x00,  // version, merit, pins, reserved
    '0', 'p', 'i', '3', 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x01, 0x00,
    0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,  // pin 0: input
    '0', 't', 'y', '3', 0x00, 0x00, 0x00, 0x00, 0x60, 0x00, 0x00, 0x00, 0x60, 0x00,
    0x00, 0x00,  // its media type
    '1', 'p', 'i', '3', 0x08, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x01, 0x00,
    0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,  // pin 1: output
    '0', 't', 'y', '3', 0x00, 0x00, 0x00, 0x00, 0x60, 0x00, 0x00, 0x00, 0x60, 0x00,
    0x00, 0x00,  // its media type
    0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
    0x00, 0x00,  // the null GUID
};

// The system's own copy wins; otherwise the package's copy becomes the system's.
bool place_library(const char* source, const char* destination) {
  if (GetFileAttributesA(destination) != INVALID_FILE_ATTRIBUTES) return DeleteFileA(source);
  return MoveFileA(source, destination);
}

}  // namespace

bool register_sample_grabber() {
  char source[MAX_PATH];
  char system[MAX_PATH];
  char destination[MAX_PATH];
  if (!install_dir_path(source, "qedit.dll") || !system_folder(system) ||
      !JoinText(destination, system, "\\qedit.dll") || !place_library(source, destination)) {
    return false;
  }

  const TextValue class_name[] = {{nullptr, "Sample Grabber"}};
  if (!write_key_values(HKEY_CLASSES_ROOT, kGrabberClassKey, class_name)) return false;
  RegistryKey server;
  if (create_key_for_writing(HKEY_CLASSES_ROOT, kGrabberServerKey, server)) {
    const TextValue server_values[] = {{nullptr, destination}, {"ThreadingModel", "Both"}};
    if (!write_text_values(server.get(), server_values)) return false;
  }

  // Without the category entry the filter still works when created by its class.
  RegistryKey instance;
  if (!create_key_for_writing(HKEY_CLASSES_ROOT, kGrabberInstanceKey, instance)) return true;
  return write_text_value(instance.get(), {"CLSID", "{C1F400A0-3F08-11D3-9F0B-006008039E37}"}) &&
         RegSetValueExA(instance.get(), "FilterData", 0, REG_BINARY, kFilterData,
                        sizeof kFilterData) == ERROR_SUCCESS &&
         write_text_value(instance.get(), {"FriendlyName", "SampleGrabber"});
}

}  // namespace installer
