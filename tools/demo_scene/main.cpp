// The demo's scripted scene, in two processes so that sharing one application shows the
// difference:
//   demo_scene background
//     a full-screen background window, lying under every program as a shell's desktop
//     window does (change detection marks changes window by window, and an area no window
//     covers would be refreshed only by the next key frame);
//   demo_scene scene PID_FILE X,Y,WIDTH,HEIGHT
//     the scene window at that place: typed into, dragged away and back, with a button
//     that turns green when it is clicked (the attendee's remote click) and a line that
//     shows the characters it is given (the attendee's remote typing). Its process id
//     goes to PID_FILE, for the presenter's "share PID". It tells on standard output
//     when its own typing and dragging are over ("settled"), when the button is clicked
//     ("clicked") and what it was given to type so far ("typed: TEXT"), so that a
//     driver can wait for each.
// Both end when their window is closed, or after two minutes.
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

constexpr UINT kTickMs = 100;
constexpr int kLifetimeTicks = 1200;
const char kText[] =
    "panecast demo: this window is typed into, dragged away and back, "
    "and then shared alone while the attendee clicks its button from afar.";
constexpr int kCharsPerTick = 3;
// Ticks of the drag: away from the resting place, then back to it.
constexpr int kDragAwayFrom = 20, kDragBackFrom = 45, kDragTicks = 12;
constexpr int kDragStepX = 12, kDragStepY = 7;
constexpr RECT kButton = {10, 150, 250, 190};  // client coordinates

size_t typed = 0;
int ticks = 0;
bool clicked = false;
bool settled = false;
std::string given;  // the characters the window was given to type, shown below the button
constexpr size_t kGivenLimit = 40;

void Tell(const std::string& line) {
  std::printf("%s\n", line.c_str());
  std::fflush(stdout);
}

LRESULT CALLBACK BackgroundProcedure(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  if (msg == WM_ERASEBKGND) {
    RECT r;
    GetClientRect(hwnd, &r);
    HBRUSH teal = CreateSolidBrush(RGB(0, 110, 120));
    FillRect(reinterpret_cast<HDC>(wp), &r, teal);
    DeleteObject(teal);
    return 1;
  }
  if (msg == WM_TIMER && ++ticks >= kLifetimeTicks) DestroyWindow(hwnd);
  if (msg == WM_DESTROY) PostQuitMessage(0);
  return DefWindowProcA(hwnd, msg, wp, lp);
}

void Paint(HWND hwnd) {
  PAINTSTRUCT ps;
  HDC dc = BeginPaint(hwnd, &ps);
  RECT r;
  GetClientRect(hwnd, &r);
  FillRect(dc, &r, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
  RECT band = {0, 0, r.right, 24};
  HBRUSH blue = CreateSolidBrush(RGB(40, 90, 170));
  FillRect(dc, &band, blue);
  DeleteObject(blue);
  SetBkMode(dc, TRANSPARENT);
  SetTextColor(dc, RGB(255, 255, 255));
  TextOutA(dc, 8, 4, "Scene", 5);
  SetTextColor(dc, RGB(0, 0, 0));
  RECT text = {8, 32, r.right - 8, kButton.top - 4};
  DrawTextA(dc, kText, int(typed), &text, DT_LEFT | DT_WORDBREAK);
  HBRUSH face = CreateSolidBrush(clicked ? RGB(40, 170, 70) : RGB(210, 210, 210));
  FillRect(dc, &kButton, face);
  DeleteObject(face);
  RECT label = kButton;
  const char* caption = clicked ? "clicked by the attendee" : "waiting for a remote click";
  DrawTextA(dc, caption, -1, &label, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
  const std::string line = "typed from afar: " + given;
  TextOutA(dc, kButton.left, kButton.bottom + 6, line.data(), int(line.size()));
  EndPaint(hwnd, &ps);
}

void Step(HWND hwnd) {
  ++ticks;
  if (typed < sizeof(kText) - 1) {
    typed = typed + kCharsPerTick < sizeof(kText) - 1 ? typed + kCharsPerTick : sizeof(kText) - 1;
    InvalidateRect(hwnd, nullptr, FALSE);
  }
  int dx = 0, dy = 0;
  if (ticks > kDragAwayFrom && ticks <= kDragAwayFrom + kDragTicks) dx = kDragStepX, dy = kDragStepY;
  if (ticks > kDragBackFrom && ticks <= kDragBackFrom + kDragTicks) dx = -kDragStepX, dy = -kDragStepY;
  if (dx || dy) {
    RECT w;
    GetWindowRect(hwnd, &w);
    SetWindowPos(hwnd, nullptr, w.left + dx, w.top + dy, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
  }
  if (!settled && typed == sizeof(kText) - 1 && ticks > kDragBackFrom + kDragTicks) {
    settled = true;
    Tell("settled");
  }
  if (ticks >= kLifetimeTicks) DestroyWindow(hwnd);
}

LRESULT CALLBACK SceneProcedure(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  switch (msg) {
    case WM_TIMER:
      Step(hwnd);
      return 0;
    case WM_LBUTTONDOWN: {
      const POINT at = {short(LOWORD(lp)), short(HIWORD(lp))};
      if (PtInRect(&kButton, at)) {
        clicked = true;
        InvalidateRect(hwnd, &kButton, FALSE);
        Tell("clicked");
      }
      return 0;
    }
    case WM_CHAR:
      if (wp >= ' ' && wp < 0x7F && given.size() < kGivenLimit) {
        given += char(wp);
        InvalidateRect(hwnd, nullptr, FALSE);
        Tell("typed: " + given);
      }
      return 0;
    case WM_PAINT:
      Paint(hwnd);
      return 0;
    case WM_DESTROY:
      PostQuitMessage(0);
      return 0;
  }
  return DefWindowProcA(hwnd, msg, wp, lp);
}

HWND CreateBackground(HINSTANCE instance) {
  WNDCLASSA wc = {};
  wc.lpfnWndProc = BackgroundProcedure;
  wc.hInstance = instance;
  wc.hCursor = LoadCursor(nullptr, IDC_ARROW);
  wc.lpszClassName = "PanecastDemoBackground";
  RegisterClassA(&wc);
  HWND background = CreateWindowExA(WS_EX_NOACTIVATE, wc.lpszClassName, "", WS_POPUP, 0, 0,
                                    GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN),
                                    nullptr, nullptr, instance, nullptr);
  if (background)
    SetWindowPos(background, HWND_BOTTOM, 0, 0, 0, 0,
                 SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE | SWP_SHOWWINDOW);
  return background;
}

HWND CreateScene(HINSTANCE instance, const RECT& place) {
  WNDCLASSA wc = {};
  wc.lpfnWndProc = SceneProcedure;
  wc.hInstance = instance;
  wc.hCursor = LoadCursor(nullptr, IDC_ARROW);
  wc.lpszClassName = "PanecastDemoScene";
  RegisterClassA(&wc);
  return CreateWindowExA(0, wc.lpszClassName, "Scene", WS_POPUP | WS_BORDER | WS_VISIBLE,
                         place.left, place.top, place.right, place.bottom, nullptr, nullptr,
                         instance, nullptr);
}

bool WritePid(const char* path) {
  FILE* out = std::fopen(path, "w");
  if (!out) return false;
  std::fprintf(out, "%lu\n", GetCurrentProcessId());
  return std::fclose(out) == 0;
}

}  // namespace

int main(int argc, char** argv) {
  const HINSTANCE instance = GetModuleHandleA(nullptr);
  HWND window = nullptr;
  if (argc == 2 && std::strcmp(argv[1], "background") == 0) {
    window = CreateBackground(instance);
  } else if (argc == 4 && std::strcmp(argv[1], "scene") == 0) {
    RECT place = {};  // left, top, width, height
    if (std::sscanf(argv[3], "%ld,%ld,%ld,%ld", &place.left, &place.top, &place.right,
                    &place.bottom) != 4 || place.right <= 0 || place.bottom <= 0) {
      std::fprintf(stderr, "demo_scene: the place is X,Y,WIDTH,HEIGHT, not %s\n", argv[3]);
      return 2;
    }
    if (!WritePid(argv[2])) {
      std::fprintf(stderr, "demo_scene: cannot write %s\n", argv[2]);
      return 1;
    }
    window = CreateScene(instance, place);
  } else {
    std::fprintf(stderr, "usage: demo_scene background | scene PID_FILE X,Y,WIDTH,HEIGHT\n");
    return 2;
  }
  if (!window) return 1;
  SetTimer(window, 1, kTickMs, nullptr);
  MSG m;
  while (GetMessageA(&m, nullptr, 0, 0) > 0) {
    TranslateMessage(&m);  // keys become the characters the scene shows
    DispatchMessageA(&m);
  }
  return 0;
}
