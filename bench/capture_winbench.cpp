// Capture cost on the real screen, each figure against a baseline of the same run:
//  - a difference capture in which nothing changed, against one full-screen BitBlt and
//    compare of the same screen (what a whole-frame comparison would cost);
//  - a key frame, against reading and coding the same pixels alone.
#include <windows.h>

#include <cstdio>
#include <cstring>
#include <vector>

#include "packet/packet_layout.h"
#include "presenter/presenter.h"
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

// One whole-screen copy into a DIB section and a compare with the previous copy.
struct FullFrameCompare {
  HDC screen = GetDC(nullptr);
  int w = GetSystemMetrics(SM_CXSCREEN), h = GetSystemMetrics(SM_CYSCREEN);
  HDC dc = CreateCompatibleDC(screen);
  void* bits = nullptr;
  HBITMAP bitmap;
  std::vector<uint8_t> previous;
  FullFrameCompare() {
    BITMAPINFO info = {};
    info.bmiHeader.biSize = sizeof(info.bmiHeader);
    info.bmiHeader.biWidth = w;
    info.bmiHeader.biHeight = h;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    bitmap = CreateDIBSection(screen, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    SelectObject(dc, bitmap);
    previous.assign(size_t(w) * h * 4, 0);
  }
  ~FullFrameCompare() {
    DeleteDC(dc);
    DeleteObject(bitmap);
    ReleaseDC(nullptr, screen);
  }
  bool Run() {
    BitBlt(dc, 0, 0, w, h, screen, 0, 0, SRCCOPY);
    GdiFlush();
    bool same = std::memcmp(bits, previous.data(), previous.size()) == 0;
    std::memcpy(previous.data(), bits, previous.size());
    return same;
  }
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
    return 0;
  }
  return DefWindowProcA(hwnd, msg, wp, lp);
}

void Pump() {
  MSG m;
  for (int i = 0; i < 20; ++i) {
    while (PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&m);
    Sleep(10);
  }
}

}  // namespace

int main() {
  WNDCLASSA wc = {};
  wc.lpfnWndProc = PaintStripes;
  wc.hInstance = GetModuleHandleA(nullptr);
  wc.lpszClassName = "CaptureBenchStripes";
  RegisterClassA(&wc);
  for (int i = 0; i < 3; ++i)
    CreateWindowExA(0, wc.lpszClassName, "", WS_POPUP | WS_VISIBLE, 60 + 280 * i, 80 + 90 * i,
                    300, 360, nullptr, nullptr, wc.hInstance, nullptr);
  Pump();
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

    const int runs = 200;
    int idle_packets = 0;
    start = Seconds();
    for (int i = 0; i < runs; ++i) {
      presenter.Capture(false, &r);
      idle_packets += r.packet != nullptr;
    }
    const double idle = (Seconds() - start) / runs;

    // Where an idle capture's time goes: the window list, and the 16 sampled rows.
    start = Seconds();
    for (int i = 0; i < runs; ++i) presenter.capture().tracker().Enumerate();
    const double enumerate = (Seconds() - start) / runs;
    ScreenImages rows;
    rows.SetUp();
    start = Seconds();
    for (int i = 0; i < runs; ++i)
      for (int y = 0; y < 16; ++y) rows.LoadSegment(y * 48, 0, rows.width());
    const double sixteen_rows = (Seconds() - start) / runs;

    FullFrameCompare full;
    full.Run();
    start = Seconds();
    for (int i = 0; i < runs / 4; ++i) full.Run();
    const double compare = (Seconds() - start) / (runs / 4);

    std::printf("depth %d, %dx%d screen\n", depth, GetSystemMetrics(SM_CXSCREEN),
                GetSystemMetrics(SM_CYSCREEN));
    std::printf("  key frame            %8.2f ms, %u bytes\n", key * 1e3, key_bytes);
    std::printf("  coding alone         %8.2f ms, %zu bytes   ratio key/alone %.2f\n",
                alone * 1e3, coded, key / alone);
    std::printf("  idle difference      %8.3f ms (%d of %d captures made a packet)\n",
                idle * 1e3, idle_packets, runs);
    std::printf("    of which: window list %.3f ms, 16 row copies %.3f ms\n", enumerate * 1e3,
                sixteen_rows * 1e3);
    std::printf("  full-screen compare  %8.3f ms              ratio idle/full %.4f (1/%.0f)\n",
                compare * 1e3, idle / compare, compare / idle);
  }
  return 0;
}
