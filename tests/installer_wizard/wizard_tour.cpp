// Walks the real wizard through every page, install and uninstall, and saves a picture
// of the frame (as the screen shows it) for each into the folder given as argument.
// Run by scripts/wizard-screenshots.sh inside a Wine desktop, for docs/wizard.
#include <windows.h>
#include <commctrl.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "engine/install_settings.h"
#include "engine/package_reader.h"
#include "engine/stub_config.h"
#include "resources/resource_ids.h"
#include "system/bounded_text.h"
#include "system/wizard_pages.h"
#include "wizard/splash_window.h"
#include "wizard/wizard_ids.h"
#include "wizard_session.h"

namespace installer {
namespace {

// Saves the screen's pixels under `window` (with its frame) as a 24-bit BMP file.
bool SaveWindowPicture(HWND window, const std::string& path) {
  // Forces the frame and its children to repaint now and waits 400 ms, so the screen holds the
  // finished drawing when it is copied.
  RedrawWindow(window, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
  Sleep(400);
  RECT area;
  GetWindowRect(window, &area);
  const int width = area.right - area.left;
  const int height = area.bottom - area.top;
  const HDC screen = GetDC(nullptr);
  const HDC memory = CreateCompatibleDC(screen);
  const HBITMAP picture = CreateCompatibleBitmap(screen, width, height);
  const HGDIOBJ old = SelectObject(memory, picture);
  // Copies from the screen at the window's place, so the picture holds whatever is shown there,
  // including any window on top.
  BitBlt(memory, 0, 0, width, height, screen, area.left, area.top, SRCCOPY);
  SelectObject(memory, old);
  // A positive height makes the rows bottom-up, which is the order a BMP file stores them in.
  BITMAPINFOHEADER info = {sizeof info, width, height, 1, 24, BI_RGB, 0, 0, 0, 0, 0};
  // Each row is padded to a multiple of 4 bytes: a width of 401 gives 1203 bytes, stored as 1204.
  const DWORD row = DWORD((width * 3 + 3) & ~3);
  std::string pixels(size_t(row) * height, '\0');
  GetDIBits(memory, picture, 0, height, &pixels[0], reinterpret_cast<BITMAPINFO*>(&info),
            DIB_RGB_COLORS);
  DeleteObject(picture);
  DeleteDC(memory);
  ReleaseDC(nullptr, screen);
  // The file size counts the two headers and the pixels; the last field is the offset of the pixel
  // data, right after the 14-byte and 40-byte headers.
  BITMAPFILEHEADER file_header = {0x4D42, DWORD(sizeof file_header + sizeof info + pixels.size()),
                                  0, 0, DWORD(sizeof file_header + sizeof info)};
  FILE* file = std::fopen(path.c_str(), "wb");
  if (!file) return false;
  std::fwrite(&file_header, sizeof file_header, 1, file);
  std::fwrite(&info, sizeof info, 1, file);
  std::fwrite(pixels.data(), pixels.size(), 1, file);
  // A write error shows up as a failing fclose; the callers ignore the result.
  return std::fclose(file) == 0;
}

// The licence text the setup program carries.
void LoadLicence() {
  const HRSRC found = FindResourceA(nullptr, MAKEINTRESOURCEA(kLicenseTextId), kLicenseTextType);
  const DWORD size = found ? SizeofResource(nullptr, found) : 0;
  const char* text = found ? static_cast<const char*>(LockResource(LoadResource(nullptr, found))) : nullptr;
  InstallSettings& s = install_settings();
  // Keeps one byte for the terminator, so a resource as large as the buffer or larger is cut to
  // the buffer size minus one. With no resource, size is 0 and the text is empty.
  const DWORD kept = size < sizeof s.license_text ? size : DWORD(sizeof s.license_text - 1);
  if (text) std::memcpy(s.license_text, text, kept);
  s.license_text[kept] = '\0';
}

void Shoot(WizardSession& session, const std::string& folder, const char* name) {
  SaveWindowPicture(session.frame(), folder + "\\" + name + ".bmp");
}

void InstallTour(const std::string& folder) {
  PrepareInstall({1, 2, 3, 4, 5, 6, 8, 9});
  LoadLicence();
  // Set back to 0 at the end of the tour, so later code starts without it.
  stub_config.show_server_page = 1;
  for (const char* name : {"附件", "游戏", "启动", "Zelnor 工具"}) {
    programs_subfolders().Append(Gbk(name).c_str());
  }
  // The splash alone, as it covers the start-up checks.
  const HWND splash = create_splash_window(nullptr);
  // Dispatches this thread's messages for about 300 ms so the splash window paints before it is
  // captured.
  for (int round = 0; round < 30; ++round) {
    MSG message;
    while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&message);
    Sleep(10);
  }
  SaveWindowPicture(splash, folder + "\\00-splash.bmp");
  // Destroyed before the session makes the splash that goes with the wizard.
  DestroyWindow(splash);

  ReportingWorker worker;
  WizardSession session(worker.worker(), true);
  session.WaitForKind(kWelcomePage);
  Sleep(1200);  // the splash leaves after a second
  Shoot(session, folder, "01-welcome");
  session.ClickFrame(kNextButton);
  Shoot(session, folder, "02-license");
  session.ClickPage(kLicenseAccept);
  session.ClickFrame(kNextButton);
  Shoot(session, folder, "03-folder");
  session.ClickFrame(kNextButton);
  session.TypeInto(kMenuFolderEdit, "Zelnor");
  Shoot(session, folder, "04-menu-folder");
  session.ClickFrame(kNextButton);
  session.TypeInto(kAddressEdit, "192.168.1.20");
  Shoot(session, folder, "05-tasks");
  session.ClickFrame(kNextButton);
  Shoot(session, folder, "06-ready");
  session.ClickFrame(kNextButton);
  // Waits until the worker has filled the progress page, so the picture shows its three lines.
  worker.WaitReported();
  Shoot(session, folder, "08-progress");
  session.ClickPage(kDetailsButton);
  Shoot(session, folder, "08-progress-details");
  // Lets the worker end, which moves the wizard on to the finish page.
  worker.Release();
  session.WaitForKind(kFinishPage);
  Shoot(session, folder, "09-finish");
  session.ClickFrame(kNextButton);
  session.WaitEnded();
  stub_config.show_server_page = 0;
}

void UninstallTour(const std::string& folder) {
  PrepareUninstall("C:\\Program Files\\Zelnor\\Meeting");
  ReportingWorker worker;
  WizardSession session(worker.worker());
  session.WaitForKind(kUninstallOptionsPage);
  Shoot(session, folder, "07-uninstall-options");
  // Shows the complete-removal choice for its picture, then goes back to partial removal before
  // Next.
  session.ClickPage(kCompleteRemovalRadio);
  Shoot(session, folder, "07-uninstall-complete");
  session.ClickPage(kPartialRemovalRadio);
  session.ClickFrame(kNextButton);
  worker.WaitReported();
  Shoot(session, folder, "08-uninstall-progress");
  worker.Release();
  session.WaitForKind(kFinishPage);
  Shoot(session, folder, "09-uninstall-finish");
  session.ClickFrame(kNextButton);
  session.WaitEnded();
}

}  // namespace
}  // namespace installer

int main(int argc, char** argv) {
  // Without a folder argument it exits with 2 and takes no pictures. Otherwise it returns 0 even
  // when a picture could not be saved.
  if (argc < 2) return 2;
  installer::InstallTour(argv[1]);
  installer::UninstallTour(argv[1]);
  return 0;
}
