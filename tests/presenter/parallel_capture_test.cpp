// Tiles coded on worker threads give the packets one thread gives, byte for byte, on the
// real screen: two captures of the same screen on the same clock, one coding every tile
// itself and one handing them to workers, at every depth, in key frames and difference
// frames, whole and cut into pieces.
#include <gtest/gtest.h>

#include <windows.h>

#include <cstdint>
#include <string>
#include <vector>

#include "packet/growable_buffer.h"
#include "presenter/packet_pieces.h"
#include "presenter/presenter.h"
#include "test_window.h"

namespace panecast {
namespace {

using panecast_test::PumpMessages;

// Windows that never take the foreground, which is part of the window list: it must not
// change between the two captures of a pair.

// A window showing a photograph-like picture: smooth shading with grain. 333 pixels wide,
// so that its rows at 8, 16 and 24 bits end in padding.
class PhotoWindow {
 public:
  PhotoWindow(int x, int y) {
    hwnd_ = CreateWindowExA(WS_EX_NOACTIVATE, "STATIC", nullptr, WS_POPUP | SS_BITMAP, x, y,
                            kWidth, kHeight, nullptr, nullptr, GetModuleHandleA(nullptr), nullptr);
    ShowWindow(hwnd_, SW_SHOWNOACTIVATE);
    Show(1);
  }
  ~PhotoWindow() {
    DestroyWindow(hwnd_);
    if (bitmap_) DeleteObject(bitmap_);
    PumpMessages(50);
  }
  PhotoWindow(const PhotoWindow&) = delete;
  PhotoWindow& operator=(const PhotoWindow&) = delete;

  // Shows the picture made from `seed`.
  void Show(uint32_t seed) {
    BITMAPINFO info = {};
    info.bmiHeader.biSize = sizeof(info.bmiHeader);
    info.bmiHeader.biWidth = kWidth;
    info.bmiHeader.biHeight = -kHeight;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    void* bits = nullptr;
    HBITMAP bitmap = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    ASSERT_NE(bitmap, nullptr);
    auto* px = static_cast<uint32_t*>(bits);
    uint32_t s = seed;
    for (int y = 0; y < kHeight; ++y)
      for (int x = 0; x < kWidth; ++x) {
        s = s * 1664525u + 1013904223u;
        const int grain = int(s >> 29);
        const int r = (x * 255 / kWidth + int(seed) * 40 + grain) & 255;
        const int g = (y * 255 / kHeight + grain) & 255;
        const int b = ((x + y) / 3 + grain) & 255;
        px[size_t(y) * kWidth + size_t(x)] = uint32_t(r << 16 | g << 8 | b);
      }
    SendMessageA(hwnd_, STM_SETIMAGE, IMAGE_BITMAP, reinterpret_cast<LPARAM>(bitmap));
    if (bitmap_) DeleteObject(bitmap_);
    bitmap_ = bitmap;
    InvalidateRect(hwnd_, nullptr, TRUE);
    UpdateWindow(hwnd_);
    PumpMessages(100);
  }

 private:
  static constexpr int kWidth = 333, kHeight = 250;
  HWND hwnd_ = nullptr;
  HBITMAP bitmap_ = nullptr;
};

// A window of text, 413 pixels wide.
class TextWindow {
 public:
  TextWindow(int x, int y) {
    hwnd_ = CreateWindowExA(WS_EX_NOACTIVATE, "STATIC", nullptr, WS_POPUP | SS_LEFT, x, y, 413,
                            300, nullptr, nullptr, GetModuleHandleA(nullptr), nullptr);
    ShowWindow(hwnd_, SW_SHOWNOACTIVATE);
    Show("first draft");
  }
  ~TextWindow() {
    DestroyWindow(hwnd_);
    PumpMessages(50);
  }
  TextWindow(const TextWindow&) = delete;
  TextWindow& operator=(const TextWindow&) = delete;

  void Show(const std::string& title) {
    std::string text;
    for (int line = 0; line < 18; ++line)
      text += title + ": line " + std::to_string(line) + " of a page of plain words\r\n";
    SetWindowTextA(hwnd_, text.c_str());
    UpdateWindow(hwnd_);
    PumpMessages(100);
  }
  HWND hwnd() const { return hwnd_; }

 private:
  HWND hwnd_ = nullptr;
};

struct Captured {
  std::vector<uint8_t> packet;
  std::vector<std::vector<uint8_t>> pieces;
  uint32_t bands = 0;
};

Captured CaptureWith(ScreenCapture& capture, Presenter& settings, bool key) {
  Captured c;
  CaptureResult r;
  EXPECT_TRUE(capture.Capture(settings, key, &r));
  if (!r.packet) return c;
  c.packet.assign(r.packet, r.packet + r.length);
  c.bands = r.band_count;
  GrowableBuffer piece;
  for (uint32_t i = 0; i < CountPieces(r.packet, r.length); ++i) {
    EXPECT_TRUE(BuildPiece(r.packet, r.length, i, piece));
    c.pieces.emplace_back(piece.data(), piece.data() + piece.size());
  }
  return c;
}

// The first byte where two captures' packets or pieces differ, or "".
std::string FirstDifference(const Captured& a, const Captured& b) {
  auto differ = [](const std::vector<uint8_t>& x, const std::vector<uint8_t>& y) {
    if (x.size() != y.size()) return "sizes " + std::to_string(x.size()) + " and " +
                                      std::to_string(y.size());
    for (size_t i = 0; i < x.size(); ++i)
      if (x[i] != y[i]) return "byte " + std::to_string(i);
    return std::string();
  };
  std::string d = differ(a.packet, b.packet);
  if (!d.empty()) return "packet: " + d;
  if (a.pieces.size() != b.pieces.size()) return "piece counts differ";
  for (size_t i = 0; i < a.pieces.size(); ++i) {
    d = differ(a.pieces[i], b.pieces[i]);
    if (!d.empty()) return "piece " + std::to_string(i) + ": " + d;
  }
  return "";
}

TEST(ParallelCapture, WorkersMakeTheBytesOneThreadMakesAtEveryDepth) {
  SetCursorPos(1000, 740);
  TextWindow text(40, 60);
  PhotoWindow photo(520, 200);
  PumpMessages(100);
  const auto clock = [] { return uint32_t(424242); };
  for (int depth : {8, 16, 24, 32}) {
    SCOPED_TRACE("depth " + std::to_string(depth));
    Presenter settings;
    ASSERT_TRUE(settings.SetDepth(uint32_t(depth)));
    settings.TakeRestart();  // both captures start with a key frame of their own
    ScreenCapture one_thread(clock, 0), workers(clock, 2);
    ASSERT_EQ(one_thread.coding_workers(), 0);
    ASSERT_EQ(workers.coding_workers(), 2);

    Captured a = CaptureWith(one_thread, settings, true);
    Captured b = CaptureWith(workers, settings, true);
    ASSERT_GT(a.pieces.size(), 10u) << "a key frame has a piece per band";
    EXPECT_EQ(FirstDifference(a, b), "") << "key frame";

    // New content in both windows; both captures sample the same rows, so they find it
    // at the same capture.
    text.Show("second draft " + std::to_string(depth));
    photo.Show(uint32_t(depth));
    uint32_t most_bands = 0;
    for (int i = 0; i < 8; ++i) {
      a = CaptureWith(one_thread, settings, false);
      b = CaptureWith(workers, settings, false);
      EXPECT_EQ(FirstDifference(a, b), "") << "difference frame " << i;
      if (a.bands > most_bands) most_bands = a.bands;
    }
    EXPECT_GT(most_bands, 2u) << "the change should come as tiles in several bands";
  }
}

}  // namespace
}  // namespace panecast
