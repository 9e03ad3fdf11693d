// The attendee's whole decode of 1920 x 1080 frames against zlib alone: a key frame, and
// difference frames of three kinds (typing in an editor while a clock ticks, scrolling
// the editor, dragging a window there and back), each against uncompress of the
// same tiles, each into its own place in one buffer, as a picture of them all would need
// (the same baseline the tile coding benchmark takes). The decode includes the byte
// order check, the section walk, the window list, prediction, inflating, putting every
// tile on the composition surface, the update regions, the copy to the display surface
// and the window cache, with the surfaces in memory. Built natively and for Windows, where
// it times the 32-bit code the library ships.
// Prints milliseconds per packet (best of several rounds, taken in turns with the
// baseline) and the ratio (goal: <= 0.7). After the timing, the frames are applied once
// more in the order they were captured, and the attendee's picture must equal the
// presenter's: a decode that got faster by doing less fails, and the program exits
// non-zero. Arguments, when given, choose depths and kinds of frame ("16 typing"), for
// profiling one of them.
#include <zlib.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "attendee/desktop_decoder.h"
#include "bench_timing.h"
#include "memory_display.h"
#include "packet/packet_reader.h"
#include "scene_presenter.h"

namespace {

using namespace panecast;
using panecast_test::FirstDifference;
using panecast_test::MemoryDisplay;
using panecast_test::SceneWindow;
using panecast_test::ScenePresenter;
using panecast_test::WindowStyle;

struct Tile {
  const uint8_t* data;
  uLong length;
  uLongf decoded;
};

// The tiles of a packet as zlib alone would take them.
std::vector<Tile> TilesOf(const std::vector<uint8_t>& packet) {
  std::vector<Tile> tiles;
  PacketView v;
  if (!ParsePacket(packet.data(), packet.size(), &v)) return tiles;
  TileReader reader(v.section(kSectionTiles));
  TileHeader t;
  const uint8_t* data;
  int depth = 16;
  while (reader.Next(&t, &data)) {
    if (int d = DepthFromCode(FormatDepthCode(t.format))) depth = d;
    tiles.push_back({data, t.data_length, uLongf(DecodedTileSize(t.width, t.height, depth))});
  }
  return tiles;
}

// One kind of frame: the packets that make it, applied in turn after the key frame, and
// the presenter's picture after the last of them.
struct Frames {
  const char* name;
  std::vector<std::vector<uint8_t>> packets;
  PixelPicture expected;
};

// The depths and kinds of frame asked for; none asked for means all.
struct Choice {
  std::vector<int> depths;
  std::vector<std::string> names;
  bool Has(int depth) const {
    return depths.empty() || std::find(depths.begin(), depths.end(), depth) != depths.end();
  }
  bool Has(const char* name) const {
    return names.empty() || std::find(names.begin(), names.end(), name) != names.end();
  }
};

// False when a kind of frame did not decode to the presenter's picture.
bool Run(int depth, const Choice& choice) {
  ScenePresenter scene(1920, 1080, depth);
  scene.windows() = {
      SceneWindow(0x10, {1560, 40, 1880, 200}, 4),                        // a clock
      SceneWindow(0x20, {120, 90, 1120, 930}, 5, WindowStyle::kText),     // an editor
      SceneWindow(0x30, {980, 220, 1800, 1020}, 6, WindowStyle::kText),   // a chat
      SceneWindow(0x40, {300, 560, 900, 1000}, 7),                        // a picture
      SceneWindow(0x50, {0, 1040, 1920, 1080}, 8),                        // the task bar
      SceneWindow(0x60, {0, 0, 1920, 1080}, 0),                           // the desktop
  };
  scene.set_foreground(0x20);
  scene.set_cursor(3, 700, 500);
  SceneWindow& clock = scene.windows()[0];
  SceneWindow& editor = scene.windows()[1];
  SceneWindow& chat = scene.windows()[2];
  const auto capture = [&](Frames* frames) {
    scene.advance_ticks(500);
    scene.Capture();
    frames->packets.push_back(scene.packet_bytes());
    const PixelPicture& reference = scene.reference();
    frames->expected.Allocate(reference.width(), reference.height(), false);
    frames->expected.Copy({0, 0, int16_t(reference.width()), int16_t(reference.height())},
                          reference, 0, 0);
  };
  Frames key{"key frame", {}, {}}, typing{"typing", {}, {}}, scrolling{"scrolling", {}, {}},
      dragging{"dragging", {}, {}};
  Frames* const in_order[] = {&key, &typing, &scrolling, &dragging};
  capture(&key);
  // Typing a line in the editor under its caret, the clock ticking.
  editor.changing = {150, 200, 250, 216};
  scene.set_focus({editor.rect.left + 150, editor.rect.top + 168, editor.rect.left + 250,
                   editor.rect.top + 248});
  for (int i = 0; i < 2; ++i) {
    ++editor.version;
    ++clock.version;
    capture(&typing);
  }
  // Scrolling the editor: all of it new, twice.
  editor.changing = ScreenRect();
  scene.set_focus(ScreenRect());
  for (int i = 0; i < 2; ++i) {
    ++editor.version;
    capture(&scrolling);
  }
  // Dragging the chat window there and back: predicted from the cache.
  const ScreenRect home = chat.rect;
  chat.rect = {home.left - 300, home.top - 120, home.right - 300, home.bottom - 120};
  capture(&dragging);
  chat.rect = home;
  capture(&dragging);

  MemoryDisplay display;
  DesktopDecoder decoder;
  bool ok = true;
  // Packets in host order are applied as they stand, so one copy serves every round.
  const auto apply = [&](std::vector<uint8_t>& p) {
    ok &= decoder.Apply(display, p.data(), uint32_t(p.size()));
  };
  // Each kind of frame was captured over the picture the kinds before it left.
  const auto picture_after = [&](const Frames* last) {
    for (Frames* frames : in_order) {
      for (std::vector<uint8_t>& p : frames->packets) apply(p);
      if (frames == last) break;
    }
    return FirstDifference(display.composition(), last->expected, depth);
  };
  const int rounds = 11;
  bool all_right = true;
  for (Frames* frames : in_order) {
    if (!choice.Has(frames->name)) continue;
    std::vector<Tile> tiles;
    size_t bytes = 0;
    for (const std::vector<uint8_t>& p : frames->packets) {
      const std::vector<Tile> some = TilesOf(p);
      tiles.insert(tiles.end(), some.begin(), some.end());
      bytes += p.size();
    }
    size_t raw = 0;
    for (const Tile& t : tiles) raw += t.decoded;
    std::vector<uint8_t> out(raw);
    const auto uncompress_tiles = [&] {
      uint8_t* place = out.data();
      for (const Tile& t : tiles) {
        uLongf size = t.decoded;
        ok &= uncompress(place, &size, t.data, t.length) == Z_OK && size == t.decoded;
        place += t.decoded;
      }
    };
    apply(key.packets[0]);
    // Small frames are taken many times a round, so that a round lasts long enough to
    // time well.
    const double once = bench::Seconds([&] {
      for (std::vector<uint8_t>& p : frames->packets) apply(p);
    });
    const int repeats = once > 0.02 ? 1 : int(0.02 / (once + 1e-9)) + 1;
    const auto apply_frames = [&] {
      for (int r = 0; r < repeats; ++r)
        for (std::vector<uint8_t>& p : frames->packets) apply(p);
    };
    const auto uncompress_repeated = [&] {
      for (int r = 0; r < repeats; ++r) uncompress_tiles();
    };
    double ours = 0, base = 0;
    bench::BestOfBoth(rounds, apply_frames, uncompress_repeated, &ours, &base);
    const double per = double(frames->packets.size()) * repeats;
    const std::string wrong = picture_after(frames);
    std::printf("%2d bit  %-10s  %3zu tiles  %6.2f MB raw  %7.1f KB packets | decode %7.3f ms"
                "  uncompress %7.3f ms  ratio %.3f%s%s\n",
                depth, frames->name, tiles.size(), double(raw) / 1e6, double(bytes) / 1e3,
                ours * 1e3 / per, base * 1e3 / per, ours / base, ok ? "" : "  DECODE FAILED",
                wrong.empty() ? "" : ("  PICTURE DIFFERS at " + wrong).c_str());
    all_right &= ok && wrong.empty();
  }
  return all_right;
}

}  // namespace

int main(int argc, char** argv) {
  Choice choice;
  for (int i = 1; i < argc; ++i) {
    if (const int depth = std::atoi(argv[i]))
      choice.depths.push_back(depth);
    else
      choice.names.push_back(argv[i]);
  }
  std::printf("attendee decode of 1920x1080 frames vs uncompress of their tiles (best of 11;"
              " goal ratio <= 0.7)\n");
  bool all_right = true;
  for (int depth : {16, 24, 32})
    if (choice.Has(depth)) all_right &= Run(depth, choice);
  return all_right ? 0 : 1;
}
