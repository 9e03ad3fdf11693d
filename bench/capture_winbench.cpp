// Capture cost on the real screen, each figure against a baseline of the same run:
//  - a difference capture in which nothing changed, against one full-screen BitBlt and
//    compare of the same screen (what a whole-frame comparison would cost);
//  - a key frame, against reading and coding the same pixels alone.
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "bench_timing.h"
#include "packet/packet_layout.h"
#include "presenter/presenter.h"
#include "presenter/row_table.h"
#include "presenter/screen_images.h"
#include "presenter/tile_encoder.h"

using namespace panecast;

namespace {

double Seconds() {
  static LARGE_INTEGER frequency = [] {
    LARGE_INTEGER f;
    QueryPerformanceFrequency(&f);
    return f;
  }();
  LARGE_INTEGER now;
  QueryPerformanceCounter(&now);
  return double(now.QuadPart) / double(frequency.QuadPart);
}

// A whole-frame comparison at its cheapest: the whole screen copied into an image in the
// screen's own format and compared with the copy before, which stays in a second image
// (the two take turns, so nothing is copied between frames).
class FullFrameCompare {
 public:
  bool SetUp() { return images_[0].SetUp() && images_[1].SetUp(); }
  // True when the screen is as at the call before.
  bool Run() {
    const ScreenImages& now = images_[turn_];
    const ScreenImages& before = images_[turn_ ^ 1];
    turn_ ^= 1;
    BitBlt(now.reference_dc(), 0, 0, now.width(), now.height(), now.screen(), 0, 0, SRCCOPY);
    GdiFlush();
    return std::memcmp(now.reference_bits(), before.reference_bits(), bytes()) == 0;
  }
  // The screen as the last call read it.
  const uint8_t* last() const { return images_[turn_ ^ 1].reference_bits(); }
  size_t bytes() const { return images_[0].stride() * size_t(images_[0].height()); }

 private:
  ScreenImages images_[2];
  int turn_ = 0;
};

// Reading the whole screen band by band at `depth` and coding it, without a packet.
double CodeScreenAlone(int depth, size_t* coded) {
  HDC screen = GetDC(nullptr);
  const int w = GetSystemMetrics(SM_CXSCREEN), h = GetSystemMetrics(SM_CYSCREEN);
  const int band = h / 16;
  HDC dc = CreateCompatibleDC(screen);
  TileEncoder encoder;
  std::vector<uint8_t> pixels, out;
  double start = Seconds();
  *coded = 0;
  for (int y = 0; y < h; y += band) {
    const int bh = y + band > h ? h - y : band;
    HBITMAP bitmap = CreateCompatibleBitmap(screen, w, bh);
    HGDIOBJ old = SelectObject(dc, bitmap);
    BitBlt(dc, 0, 0, w, bh, screen, 0, y, SRCCOPY);
    SelectObject(dc, old);
    BITMAPINFO info = {};
    info.bmiHeader.biSize = sizeof(info.bmiHeader);
    info.bmiHeader.biWidth = w;
    info.bmiHeader.biHeight = bh;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = WORD(depth);
    pixels.resize(DibRowBytes(w, depth) * bh);
    GetDIBits(screen, bitmap, 0, bh, pixels.data(), &info, DIB_RGB_COLORS);
    out.resize(TileEncoder::CodedBound(kCodingZlib, w, bh, depth));
    *coded += encoder.Encode(kCodingZlib, pixels.data(), w, bh, depth, out.data(), out.size());
    DeleteObject(bitmap);
  }
  double elapsed = Seconds() - start;
  DeleteDC(dc);
  ReleaseDC(nullptr, screen);
  return elapsed;
}

// A screen with something on it: a few windows of text-like stripes.
constexpr char kStripesClass[] = "CaptureBenchStripes";

// The event a stripes program sets once its window at `x` has painted.
void PaintedEventName(int x, char (&name)[64]) {
  std::snprintf(name, sizeof(name), "CaptureBenchStripesPainted%d", x);
}

LRESULT CALLBACK PaintStripes(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  if (msg == WM_PAINT) {
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(hwnd, &ps);
    RECT r;
    GetClientRect(hwnd, &r);
    for (int y = 0; y < r.bottom; y += 3) {
      RECT line = {0, y, r.right, y + 1};
      HBRUSH b = CreateSolidBrush(RGB((y * 7) & 255, (y * 3) & 255, 200));
      FillRect(dc, &line, b);
      DeleteObject(b);
    }
    EndPaint(hwnd, &ps);
    GetWindowRect(hwnd, &r);
    char name[64];
    PaintedEventName(r.left, name);
    if (HANDLE painted = OpenEventA(EVENT_MODIFY_STATE, FALSE, name)) {
      SetEvent(painted);
      CloseHandle(painted);
    }
    return 0;
  }
  return DefWindowProcA(hwnd, msg, wp, lp);
}

// One stripes window, in a process of its own as the programs on a presenter's screen
// are (the window list asks more about other processes' windows than about its own):
// this program run with "--window X Y", until its thread is told to quit.
int RunStripesWindow(int x, int y) {
  WNDCLASSA wc = {};
  wc.lpfnWndProc = PaintStripes;
  wc.hInstance = GetModuleHandleA(nullptr);
  wc.lpszClassName = kStripesClass;
  RegisterClassA(&wc);
  if (!CreateWindowExA(0, kStripesClass, "", WS_POPUP | WS_VISIBLE, x, y, 300, 360, nullptr,
                       nullptr, wc.hInstance, nullptr))
    return 1;
  MSG m;
  while (GetMessageA(&m, nullptr, 0, 0) > 0) DispatchMessageA(&m);
  return 0;
}

// The stripes programs, told to quit when the benchmark ends.
class StripesPrograms {
 public:
  ~StripesPrograms() {
    for (const PROCESS_INFORMATION& p : programs_) {
      PostThreadMessageA(p.dwThreadId, WM_QUIT, 0, 0);
      WaitForSingleObject(p.hProcess, 10000);
      CloseHandle(p.hThread);
      CloseHandle(p.hProcess);
    }
  }
  // Starts `count` of them and waits until each has shown and painted its window.
  bool Start(int count) {
    char self[MAX_PATH];
    if (!GetModuleFileNameA(nullptr, self, MAX_PATH)) return false;
    for (int i = 0; i < count; ++i) {
      const int x = 60 + 280 * i, y = 80 + 90 * i;
      char name[64], command[MAX_PATH + 64];
      PaintedEventName(x, name);
      HANDLE painted = CreateEventA(nullptr, TRUE, FALSE, name);
      if (!painted) return false;
      std::snprintf(command, sizeof(command), "\"%s\" --window %d %d", self, x, y);
      STARTUPINFOA startup = {};
      startup.cb = sizeof(startup);
      PROCESS_INFORMATION p;
      if (!CreateProcessA(nullptr, command, nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                          &startup, &p))
        return false;
      programs_.push_back(p);
      const bool shown = WaitForSingleObject(painted, 10000) == WAIT_OBJECT_0;
      CloseHandle(painted);
      if (!shown) return false;
    }
    return true;
  }

 private:
  std::vector<PROCESS_INFORMATION> programs_;
};

}  // namespace

int main(int argc, char** argv) {
  if (argc == 4 && std::strcmp(argv[1], "--window") == 0)
    return RunStripesWindow(std::atoi(argv[2]), std::atoi(argv[3]));
  StripesPrograms stripes;
  if (!stripes.Start(3)) {
    std::printf("the stripes windows did not come up\n");
    return 1;
  }
  SetCursorPos(5, 5);

  for (int depth : {16, 32}) {
    Presenter presenter;
    presenter.SetDepth(uint32_t(depth));
    CaptureResult r;
    double start = Seconds();
    presenter.Capture(false, &r);
    const double key = Seconds() - start;
    const uint32_t key_bytes = r.length;
    size_t coded = 0;
    const double alone = CodeScreenAlone(depth, &coded);

    const int rounds = 100;
    // Where an idle capture's time goes: the window list, and the 16 sampled rows. Taken
    // first: after the whole-screen reads below, the display server is often slower to
    // answer for a while on a busy machine.
    ScreenImages rows;
    RowTable table;
    rows.SetUp();
    table.Build(rows.height());
    double enumerate = 0, sixteen_rows = 0;
    bench::BestOfBoth(
        rounds,
        [&] { presenter.capture().tracker().Enumerate(); },
        [&] {
          const int* y = table.Next();
          for (size_t k = 0; k < RowTable::kRowsPerCapture; ++k)
            rows.LoadSegment(y[k], 0, rows.width());
        },
        &enumerate, &sixteen_rows);

    // An idle difference capture and a whole-frame comparison, timed in turns so that both
    // see the same load. The first difference capture makes the tracker's backup picture,
    // once per key-frame period, and the first comparison has no frame before it.
    FullFrameCompare full;
    if (!full.SetUp()) {
      std::printf("the screen cannot be read whole\n");
      return 1;
    }
    presenter.Capture(false, &r);
    full.Run();
    // A round is ten captures and one comparison, best of many rounds: on a busy machine
    // a longer round is seldom left alone, and the best shows what the work itself costs.
    // The first capture of a round follows a whole-screen read, which leaves the caches
    // cold, as a client's other work does between its captures; the others follow one
    // another.
    const int captures_per_round = 10;
    int idle_captures = 0, idle_packets = 0, compares = 0, unchanged = 0;
    double idle = 0, compare = 0;
    bench::BestOfBoth(
        rounds,
        [&] {
          for (int i = 0; i < captures_per_round; ++i, ++idle_captures) {
            presenter.Capture(false, &r);
            idle_packets += r.packet != nullptr;
          }
        },
        [&] {
          ++compares;
          unchanged += full.Run();
        },
        &idle, &compare);
    idle /= captures_per_round;

    // Less work is no saving: on this still screen no idle capture may have found a change,
    // and the presenter's reference image must still be the screen itself.
    const ScreenImages& held = presenter.capture().screen();
    const bool reference_is_screen =
        held.stride() * size_t(held.height()) == full.bytes() &&
        std::memcmp(held.reference_bits(), full.last(), full.bytes()) == 0;

    std::printf("depth %d, %dx%d screen\n", depth, GetSystemMetrics(SM_CXSCREEN),
                GetSystemMetrics(SM_CYSCREEN));
    std::printf("  key frame            %8.2f ms, %u bytes\n", key * 1e3, key_bytes);
    std::printf("  coding alone         %8.2f ms, %zu bytes   ratio key/alone %.2f\n",
                alone * 1e3, coded, key / alone);
    std::printf("  idle difference      %8.3f ms (%d of %d captures made a packet)\n",
                idle * 1e3, idle_packets, idle_captures);
    std::printf("    of which: window list %.3f ms, 16 row copies %.3f ms, the rest %.3f ms\n",
                enumerate * 1e3, sixteen_rows * 1e3, (idle - enumerate - sixteen_rows) * 1e3);
    std::printf("  full-screen compare  %8.3f ms (%d of %d found the screen unchanged)\n",
                compare * 1e3, unchanged, compares);
    std::printf("  ratio idle/full %.4f (1/%.0f); reference image is the screen: %s\n",
                idle / compare, compare / idle, reference_is_screen ? "yes" : "NO");
  }
  return 0;
}
