// Stands in for the program that drives a silent installation: owns a window that
// takes WM_COPYDATA status records and appends each, at once, to the file named on
// the command line as "<dwData hex> <cbData> <bytes hex>". Ends on WM_CLOSE.
#include <windows.h>

#include <cstdio>

namespace {

FILE* g_records = nullptr;

LRESULT CALLBACK ReceiverProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  switch (message) {
    case WM_COPYDATA: {
      const auto* record = reinterpret_cast<const COPYDATASTRUCT*>(lparam);
      std::fprintf(g_records, "%08lX %lu ", static_cast<unsigned long>(record->dwData),
                   static_cast<unsigned long>(record->cbData));
      const auto* bytes = static_cast<const unsigned char*>(record->lpData);
      for (DWORD i = 0; i < record->cbData; ++i) std::fprintf(g_records, "%02X", bytes[i]);
      std::fprintf(g_records, " %lu\n", static_cast<unsigned long>(wparam));
      std::fflush(g_records);
      return TRUE;
    }
    case WM_DESTROY:
      PostQuitMessage(0);
      return 0;
  }
  return DefWindowProcA(window, message, wparam, lparam);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return 2;
  g_records = std::fopen(argv[1], "w");
  if (!g_records) return 3;
  WNDCLASSA window_class = {};
  window_class.lpfnWndProc = ReceiverProc;
  window_class.hInstance = GetModuleHandleA(nullptr);
  window_class.lpszClassName = "StatusReceiver";
  if (!RegisterClassA(&window_class)) return 4;
  if (!CreateWindowA("StatusReceiver", "", WS_OVERLAPPED, 0, 0, 10, 10, nullptr, nullptr,
                     window_class.hInstance, nullptr)) {
    return 5;
  }
  MSG message;
  while (GetMessageA(&message, nullptr, 0, 0) > 0) DispatchMessageA(&message);
  std::fclose(g_records);
  return 0;
}
