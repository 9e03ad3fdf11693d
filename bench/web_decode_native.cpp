// The native half of the browser's decode benchmark (web_decode_bench.js runs it): frames
// of a 1920 x 1080 desktop at 32 bits (a key frame, typing while a clock ticks,
// scrolling, a window dragged there and back, each several times), decoded through the
// web attendee's interface as the page calls it, once per message: apply the packet, then
// bring the RGBA picture up to date where something showed.
//
//   web_decode_native FILE
//
// writes the packets to FILE (u32 little-endian length, then the bytes, each) and the
// picture after the last one to FILE.rgba, then prints "native FRAMES MS_PER_FRAME"
// (the best of several rounds). Exits non-zero when a packet is not applied.
#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "bench_timing.h"
#include "packet/byte_io.h"
#include "scene_presenter.h"
#include "web_attendee.h"

namespace {

using panecast_test::SceneWindow;
using panecast_test::ScenePresenter;
using panecast_test::WindowStyle;
using Bytes = std::vector<uint8_t>;

constexpr int kRounds = 5;

std::vector<Bytes> Frames() {
  ScenePresenter scene(1920, 1080, 32);
  scene.windows() = {
      SceneWindow(0x10, {1560, 40, 1880, 200}, 4),                     // a clock
      SceneWindow(0x20, {120, 90, 1120, 930}, 5, WindowStyle::kText),  // an editor
      SceneWindow(0x30, {980, 220, 1800, 1020}, 6, WindowStyle::kText),
      SceneWindow(0x60, {0, 0, 1920, 1080}, 0),                        // the desktop
  };
  scene.set_foreground(0x20);
  scene.set_cursor(3, 700, 500);
  SceneWindow& clock = scene.windows()[0];
  SceneWindow& editor = scene.windows()[1];
  SceneWindow& chat = scene.windows()[2];
  std::vector<Bytes> frames;
  const auto capture = [&] {
    scene.advance_ticks(500);
    if (scene.Capture()) frames.push_back(scene.packet_bytes());
  };
  capture();
  editor.changing = {150, 200, 250, 216};
  for (int i = 0; i < 4; ++i) {
    ++editor.version;
    ++clock.version;
    capture();
  }
  editor.changing = panecast::ScreenRect();
  for (int i = 0; i < 4; ++i) {
    ++editor.version;
    capture();
  }
  const panecast::ScreenRect home = chat.rect;
  for (int i = 0; i < 4; ++i) {
    chat.rect = {int16_t(home.left - 300), int16_t(home.top - 120), int16_t(home.right - 300),
                 int16_t(home.bottom - 120)};
    capture();
    chat.rect = home;
    capture();
  }
  return frames;
}

// Decodes every frame as the page does; false when one is not applied.
bool Decode(PcAttendee* attendee, const std::vector<Bytes>& frames) {
  bool ok = true;
  for (const Bytes& f : frames) {
    std::copy(f.begin(), f.end(), pc_packet_room(attendee, uint32_t(f.size())));
    ok &= pc_apply_packet(attendee, uint32_t(f.size())) == 1;
    pc_take_shown(attendee);
  }
  return ok;
}

bool Write(const std::string& path, const uint8_t* bytes, size_t size) {
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return false;
  const bool ok = std::fwrite(bytes, 1, size, f) == size;
  return std::fclose(f) == 0 && ok;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: web_decode_native FILE\n");
    return 2;
  }
  const std::vector<Bytes> frames = Frames();
  Bytes file;
  for (const Bytes& f : frames) {
    uint8_t length[4];
    panecast::StoreU32(length, uint32_t(f.size()));
    file.insert(file.end(), length, length + 4);
    file.insert(file.end(), f.begin(), f.end());
  }
  double best = 1e9;
  bool ok = true;
  PcAttendee* last = nullptr;
  for (int round = 0; round < kRounds; ++round) {
    PcAttendee* attendee = pc_create();
    best = std::min(best, bench::Seconds([&] { ok &= Decode(attendee, frames); }));
    if (last) pc_destroy(last);
    last = attendee;
  }
  const size_t picture = size_t(pc_width(last)) * size_t(pc_height(last)) * 4;
  ok &= Write(argv[1], file.data(), file.size()) &&
        Write(std::string(argv[1]) + ".rgba", pc_rgba(last), picture);
  pc_destroy(last);
  if (!ok) {
    std::fprintf(stderr, "a frame was not applied, or the files not written\n");
    return 1;
  }
  std::printf("native %zu %.3f\n", frames.size(), best * 1e3 / double(frames.size()));
  return 0;
}
