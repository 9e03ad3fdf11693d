// Placing and registering the components, the Sample Grabber and the virtual printer,
// with the stand-in components, in the Wine prefix's system folders and registry.
#include <windows.h>
#include <objbase.h>

#include <gtest/gtest.h>

#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "engine/install_settings.h"
#include "install_fixture.h"
#include "readback.h"
#include "system/system_actions.h"
#include "system/win_handles.h"

namespace installer {
namespace {

const std::string kTraceRoot = "Software\\Zelnor\\Stand-ins\\";
// These are the Sample Grabber's class key and its Instance entry under a filter category, where
// FriendlyName, CLSID and FilterData are read back.
constexpr char kGrabberClass[] = "CLSID\\{C1F400A0-3F08-11D3-9F0B-006008039E37}";
constexpr char kGrabberInstance[] =
    "CLSID\\{083863F1-70DE-11d0-BD40-00A0C911CE86}\\Instance\\"
    "{C1F400A0-3F08-11D3-9F0B-006008039E37}";
constexpr char kWindowsKey[] = "Software\\Microsoft\\Windows\\CurrentVersion";

// Each row gives a component, the file register_component places in the system folder, the class
// key its registration writes, and whether the copy in the install folder is still there
// afterwards.
struct ComponentCase {
  Component component;
  const char* file;
  const char* class_key;
  const char* apartment;  // the apartment DllRegisterServer is called in
  bool source_stays;
};
const ComponentCase kComponents[] = {
    {Component::kExecRelay, "ExecRelay.ocx", "CLSID\\" EXEC_RELAY_CLSID, "none", true},
    {Component::kImageOle, "znimgoleEx.dll", "CLSID\\" IMAGE_OLE_CLSID, "STA", false},
    {Component::kGrabber, "zngrabber.ax", "CLSID\\" GRABBER_CLSID, "STA", false},
};

// True when this thread is in no COM apartment: every action leaves it as it found it.
bool thread_outside_com() {
  // An MTA initialisation returns S_OK only on a thread that has no apartment. S_FALSE means an
  // MTA was already open, and a failure means an STA. Each success is balanced by CoUninitialize
  // so that the probe itself leaves no apartment behind.
  const HRESULT result = CoInitializeEx(nullptr, COINIT_MULTITHREADED);
  if (SUCCEEDED(result)) CoUninitialize();
  return result == S_OK;
}

std::string trace_key(const char* file) { return kTraceRoot + file; }

class ComponentActions : public InstallFixture {
 protected:
  // system_dir_ keeps a trailing backslash so file names can be appended directly. clear() runs
  // first to drop anything an interrupted earlier run left behind.
  void SetUp() override {
    InstallFixture::SetUp();
    char system[MAX_PATH];
    ASSERT_TRUE(system_folder(system));
    system_dir_ = std::string(system) + "\\";
    clear();
  }
  void TearDown() override {
    clear();
    InstallFixture::TearDown();
  }
  // The InprocServer32 subkey is deleted before its class key, because RegDeleteKeyA does not
  // remove a key that still has subkeys. The printer's trace key is cleared here as well, since
  // prnsetup.dll is not in kComponents. Results are ignored, so files and keys that are already
  // absent cause no failure.
  void clear() {
    for (const ComponentCase& c : kComponents) {
      DeleteFileA((system_dir_ + c.file).c_str());
      RegDeleteKeyA(HKEY_CLASSES_ROOT, (std::string(c.class_key) + "\\InprocServer32").c_str());
      RegDeleteKeyA(HKEY_CLASSES_ROOT, c.class_key);
      RegDeleteKeyA(HKEY_LOCAL_MACHINE, trace_key(c.file).c_str());
    }
    RegDeleteKeyA(HKEY_LOCAL_MACHINE, trace_key("prnsetup.dll").c_str());
  }
  std::string system_dir_;
};

TEST_F(ComponentActions, ComponentsArePlacedInTheSystemFolderAndRegisterThemselves) {
  for (const ComponentCase& c : kComponents) {
    install_file(c.file);
    ASSERT_TRUE(register_component(c.component)) << c.file;
    const std::string placed = system_dir_ + c.file;
    EXPECT_TRUE(file_exists(placed)) << placed;
    // ExecRelay.ocx is copied and its install-folder copy stays; the other two are moved, so
    // installed() is false for them.
    EXPECT_EQ(installed(c.file), c.source_stays) << c.file;
    // The class is served from the system folder's copy, which is the one that ran.
    const std::string server_key = std::string(c.class_key) + "\\InprocServer32";
    // A null value name reads the key's default value, which names the server file.
    EXPECT_EQ(read_text(HKEY_CLASSES_ROOT, server_key.c_str(), nullptr), placed) << c.file;
    EXPECT_EQ(read_text(HKEY_LOCAL_MACHINE, trace_key(c.file).c_str(), "Module"), placed);
    EXPECT_EQ(read_text(HKEY_LOCAL_MACHINE, trace_key(c.file).c_str(), "Apartment"), c.apartment)
        << c.file;
    // Whatever apartment registration used, the thread must be back outside COM after each
    // component.
    EXPECT_TRUE(thread_outside_com()) << c.file;
  }
}

TEST_F(ComponentActions, AnExistingSystemCopyStaysAndIsTheOneRegistered) {
  for (const ComponentCase& c : kComponents) {
    const std::string placed = system_dir_ + c.file;
    const std::string earlier = build_dir_ + "stand-ins-edition-1\\" + c.file;
    ASSERT_TRUE(CopyFileA(earlier.c_str(), placed.c_str(), FALSE)) << earlier;
    install_file(c.file);

    EXPECT_TRUE(register_component(c.component)) << c.file;
    EXPECT_EQ(read_text(HKEY_LOCAL_MACHINE, trace_key(c.file).c_str(), "Edition"), "1") << c.file;
    EXPECT_EQ(read_text(HKEY_LOCAL_MACHINE, trace_key(c.file).c_str(), "Module"), placed);
    // The package's newer copy is neither placed nor lost: it stays in the install folder.
    EXPECT_TRUE(installed(c.file)) << c.file;
  }
}

TEST_F(ComponentActions, RegistrationFailsWhenTheComponentCannotRegister) {
  // DllRegisterServer reports failure (after being called).
  install_file("stand-ins-failing\\znimgoleEx.dll", "znimgoleEx.dll");
  EXPECT_FALSE(register_component(Component::kImageOle));
  // The trace key exists, so DllRegisterServer ran before reporting failure. EXPECT_TRUE here only
  // checks that the optional holds a value.
  EXPECT_TRUE(read_text(HKEY_LOCAL_MACHINE, trace_key("znimgoleEx.dll").c_str(), "Edition"));

  // A library without DllRegisterServer.
  install_file("prnsetup.dll", "zngrabber.ax");
  // prnsetup.dll, copied under the grabber's name, loads but has no DllRegisterServer.
  EXPECT_FALSE(register_component(Component::kGrabber));

  // No file to place: nothing is placed, nothing runs.
  EXPECT_FALSE(register_component(Component::kExecRelay));
  // With no ExecRelay.ocx in the install folder, nothing reaches the system folder, no trace key
  // is written, and the thread ends outside COM.
  EXPECT_FALSE(file_exists(system_dir_ + "ExecRelay.ocx"));
  EXPECT_FALSE(key_exists(HKEY_LOCAL_MACHINE, trace_key("ExecRelay.ocx").c_str()));
  EXPECT_TRUE(thread_outside_com());
}

TEST_F(ComponentActions, VirtualPrinterIsInstalledFromTheInstallFolder) {
  install_file("prnsetup.dll");
  ASSERT_TRUE(install_virtual_printer());
  const std::string trace = trace_key("prnsetup.dll");
  // Module names the install folder's copy rather than a system-folder copy, and the entry point
  // ran in an STA.
  EXPECT_EQ(read_text(HKEY_LOCAL_MACHINE, trace.c_str(), "Module"), install_dir_ + "prnsetup.dll");
  EXPECT_EQ(read_text(HKEY_LOCAL_MACHINE, trace.c_str(), "Printer"), "Zelnor Virtual Printer");
  EXPECT_EQ(read_text(HKEY_LOCAL_MACHINE, trace.c_str(), "Apartment"), "STA");
  EXPECT_TRUE(thread_outside_com());
}

TEST_F(ComponentActions, VirtualPrinterFailsWithoutItsLibraryOrEntryPoint) {
  // The first call has no prnsetup.dll at all; the second has a library that loads but lacks the
  // entry point. Neither leaves a trace key behind.
  EXPECT_FALSE(install_virtual_printer());
  install_file("ExecRelay.ocx", "prnsetup.dll");  // loads, but lacks the entry point
  EXPECT_FALSE(install_virtual_printer());
  EXPECT_FALSE(key_exists(HKEY_LOCAL_MACHINE, trace_key("prnsetup.dll").c_str()));
  EXPECT_TRUE(thread_outside_com());
}

// The filter record read field by field, as DirectShow's filter mapper reads it.
uint32_t word_at(const std::string& data, size_t offset) {
  // memcpy reads the 4 bytes at any offset without an alignment requirement, in the platform's
  // little-endian order.
  uint32_t word = 0;
  std::memcpy(&word, data.data() + offset, 4);
  return word;
}

// The record is 112 bytes: a 16-byte header, two 40-byte pin records at 16 and 56, and a 16-byte
// zero GUID at 96 that every media type points at (16 + 40 + 40 + 16 = 112).
void expect_filter_record(const std::string& data) {
  ASSERT_EQ(data.size(), 112u);
  EXPECT_EQ(word_at(data, 0), 2u);            // version
  EXPECT_EQ(word_at(data, 4), 0x00200000u);   // merit: do not use
  EXPECT_EQ(word_at(data, 8), 2u);            // pins
  const struct {
    size_t at;
    const char* tag;
    uint32_t flags;
  } pins[] = {{16, "0pi3", 0}, {56, "1pi3", 8}};
  // Within a pin, the tag is at +0, the flags at +4, the media-type count at +12 and the type
  // record at +24. That record's major and minor offsets are at +8 and +12, so for the first pin
  // they sit at 48 and 52.
  for (const auto& pin : pins) {
    EXPECT_EQ(data.substr(pin.at, 4), pin.tag);
    EXPECT_EQ(word_at(data, pin.at + 4), pin.flags) << pin.tag;
    EXPECT_EQ(word_at(data, pin.at + 12), 1u) << pin.tag;  // one media type
    const size_t type = pin.at + 24;
    EXPECT_EQ(data.substr(type, 4), "0ty3") << pin.tag;
    // Major and minor type both point at the null GUID: any type.
    EXPECT_EQ(word_at(data, type + 8), 96u) << pin.tag;
    EXPECT_EQ(word_at(data, type + 12), 96u) << pin.tag;
  }
  // The 16 bytes at offset 96 are the null GUID that both type offsets point to.
  EXPECT_EQ(data.substr(96), std::string(16, '\0'));
}

TEST_F(ComponentActions, SampleGrabberKeepsTheSystemsCopyAndRegistersIt) {
  // Wine's system folder has its own qedit.dll, as Windows does.
  ASSERT_TRUE(file_exists(system_dir_ + "qedit.dll"));
  // This is a package copy beside Wine's own. Registration removes it from the install folder and
  // registers the system copy instead.
  write_file(install_dir_ + "qedit.dll", "the package's copy");

  ASSERT_TRUE(register_sample_grabber());
  EXPECT_FALSE(installed("qedit.dll"));
  EXPECT_EQ(read_text(HKEY_CLASSES_ROOT, kGrabberClass, nullptr), "Sample Grabber");
  const std::string server = std::string(kGrabberClass) + "\\InprocServer32";
  EXPECT_EQ(read_text(HKEY_CLASSES_ROOT, server.c_str(), nullptr), system_dir_ + "qedit.dll");
  EXPECT_EQ(read_text(HKEY_CLASSES_ROOT, server.c_str(), "ThreadingModel"), "Both");
  EXPECT_EQ(read_text(HKEY_CLASSES_ROOT, kGrabberInstance, "CLSID"),
            "{C1F400A0-3F08-11D3-9F0B-006008039E37}");
  EXPECT_EQ(read_text(HKEY_CLASSES_ROOT, kGrabberInstance, "FriendlyName"), "SampleGrabber");
  const auto record = read_value(HKEY_CLASSES_ROOT, kGrabberInstance, "FilterData");
  ASSERT_TRUE(record);
  EXPECT_EQ(record->type, DWORD(REG_BINARY));
  expect_filter_record(record->data);
  // reg.exe, a separate process, must see the same value; its query output is reduced to a single
  // line of words.
  EXPECT_EQ(reg_query_line(std::string("HKCR\\") + kGrabberInstance, "FriendlyName"),
            "FriendlyName REG_SZ SampleGrabber");
}

// The 9x family names its system folder through "SystemRoot", which an NT-family
// system (Wine among them) does not keep in that key.
class NineXSystemFolder : public InstallFixture {
 protected:
  // With all_users false, these tests expect system_folder to take its folder from SystemRoot. Any
  // existing SystemRoot value is saved so that TearDown can put it back.
  void SetUp() override {
    InstallFixture::SetUp();
    install_settings().all_users = false;
    saved_root_ = read_text(HKEY_LOCAL_MACHINE, kWindowsKey, "SystemRoot");
  }
  // Restores SystemRoot as it was, or deletes it if it was absent, then removes any files the
  // tests placed in the 9x-style folder.
  void TearDown() override {
    RegistryKey key;
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, kWindowsKey, 0, KEY_SET_VALUE, key.out()) ==
        ERROR_SUCCESS) {
      if (saved_root_) {
        RegSetValueExA(key.get(), "SystemRoot", 0, REG_SZ,
                       reinterpret_cast<const BYTE*>(saved_root_->c_str()),
                       DWORD(saved_root_->size() + 1));
      } else {
        RegDeleteValueA(key.get(), "SystemRoot");
      }
    }
    for (const std::string& placed : placed_) DeleteFileA(placed.c_str());
    InstallFixture::TearDown();
  }
  void set_system_root(const char* root) {
    RegistryKey key;
    ASSERT_EQ(RegOpenKeyExA(HKEY_LOCAL_MACHINE, kWindowsKey, 0, KEY_SET_VALUE, key.out()),
              ERROR_SUCCESS);
    ASSERT_EQ(RegSetValueExA(key.get(), "SystemRoot", 0, REG_SZ,
                             reinterpret_cast<const BYTE*>(root), DWORD(std::strlen(root) + 1)),
              ERROR_SUCCESS);
  }
  std::optional<std::string> saved_root_;
  std::vector<std::string> placed_;
};

TEST_F(NineXSystemFolder, WithoutSystemRootNothingIsPlaced) {
  RegistryKey key;
  ASSERT_EQ(RegOpenKeyExA(HKEY_LOCAL_MACHINE, kWindowsKey, 0, KEY_SET_VALUE, key.out()),
            ERROR_SUCCESS);
  // With SystemRoot absent, system_folder fails, and register_sample_grabber fails while leaving
  // the package's qedit.dll where it was.
  RegDeleteValueA(key.get(), "SystemRoot");
  write_file(install_dir_ + "qedit.dll", "the package's copy");
  char folder[MAX_PATH];
  EXPECT_FALSE(system_folder(folder));
  EXPECT_FALSE(register_sample_grabber());
  EXPECT_TRUE(installed("qedit.dll"));
}

TEST_F(NineXSystemFolder, SampleGrabberLibraryMovesIntoAFolderThatLacksIt) {
  char windows[MAX_PATH];
  ASSERT_NE(GetWindowsDirectoryA(windows, sizeof windows), 0u);
  set_system_root(windows);
  // The 9x-style system folder is SystemRoot followed by \system.
  const std::string placed = std::string(windows) + "\\system\\qedit.dll";
  placed_.push_back(placed);
  ASSERT_FALSE(file_exists(placed)) << "Wine's 16-bit system folder has no qedit.dll";
  write_file(install_dir_ + "qedit.dll", "the package's copy");

  ASSERT_TRUE(register_sample_grabber());
  EXPECT_FALSE(installed("qedit.dll"));
  EXPECT_TRUE(file_exists(placed));
  EXPECT_EQ(read_text(HKEY_CLASSES_ROOT, (std::string(kGrabberClass) + "\\InprocServer32").c_str(),
                      nullptr),
            placed);
  // Register Wine's own copy again, as the prefix had it.
  install_settings().all_users = true;
  // The earlier call moved the package copy away, so it is written again. Registering with
  // all_users true then points the class back at the prefix's own system copy.
  write_file(install_dir_ + "qedit.dll", "the package's copy");
  EXPECT_TRUE(register_sample_grabber());
}

TEST_F(NineXSystemFolder, SystemRootTooLongForTheFolderIsRefused) {
  set_system_root(std::string(255, 'w').c_str());  // fits its own 260 bytes, not with "\system"
  char folder[MAX_PATH];
  // 255 characters plus \system plus the NUL is 263 bytes, which is more than MAX_PATH's 260; the
  // output is left as an empty string.
  EXPECT_FALSE(system_folder(folder));
  EXPECT_STREQ(folder, "");
}

}  // namespace
}  // namespace installer
