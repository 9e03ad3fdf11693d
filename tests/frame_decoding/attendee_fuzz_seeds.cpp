// Writes the attendee fuzzer's seeds into the folder given: sessions of real packets from
// scripted desktops, a key frame first and difference frames after it, so that the fuzzer
// starts from inputs that reach the window list, prediction, tiles of every depth and
// coding, the cursor, the masks and the window cache.
//   attendee_fuzz_seeds fuzz/seeds/attendee
#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "decoding_session.h"
#include "packet/packet_layout.h"
#include "presenter/packet_pieces.h"
#include "scene_presenter.h"

namespace {

using namespace panecast_test;
using panecast::ScreenRect;

enum class Carry { kWhole, kPieces, kForeignOrder };

// Small, so that the fuzzer's inputs stay small.
constexpr int kWidth = 96, kHeight = 64;

std::vector<SceneWindow> SmallDesktop() {
  SceneWindow back(0xA1, {4, 4, 44, 36}, 3);
  SceneWindow text(0xB2, {36, 18, 92, 58}, 5, WindowStyle::kText);
  SceneWindow plus(0xC3, {10, 34, 28, 52}, 9, WindowStyle::kText);
  plus.shape = {{16, 34, 22, 40}, {10, 40, 28, 46}, {16, 46, 22, 52}};
  return {plus, text, back};
}

// The steps every desktop session goes through after its key frame.
const std::vector<std::function<void(ScenePresenter&)>>& Steps() {
  static const std::vector<std::function<void(ScenePresenter&)>> steps = {
      [](ScenePresenter& s) { ++s.windows()[1].version; },
      [](ScenePresenter& s) { s.windows()[1].rect = {24, 6, 80, 46}; },
      [](ScenePresenter& s) { std::swap(s.windows()[1], s.windows()[2]); },
      [](ScenePresenter& s) { s.set_foreground(0xA1); },
      [](ScenePresenter& s) { s.set_cursor(8, 60, 30, true); },
      [](ScenePresenter& s) { s.windows()[2].minimised = true; },
      [](ScenePresenter& s) { s.windows()[2].minimised = false; },
      [](ScenePresenter& s) { s.windows()[0].rect = {70, 40, 88, 58}; },
      [](ScenePresenter& s) { s.windows().erase(s.windows().begin()); },
  };
  return steps;
}

bool Add(std::vector<uint8_t>& session, std::vector<uint8_t> packet, Carry carry) {
  if (carry == Carry::kForeignOrder) ToForeignOrder(packet);
  const uint32_t pieces = panecast::CountPieces(packet.data(), packet.size());
  if (carry != Carry::kPieces || pieces < 2) return AppendSessionPacket(session, packet);
  panecast::GrowableBuffer piece;
  for (uint32_t i = 0; i < pieces; ++i) {
    if (!panecast::BuildPiece(packet.data(), packet.size(), i, piece) ||
        !AppendSessionPacket(session,
                             std::vector<uint8_t>(piece.data(), piece.data() + piece.size())))
      return false;
  }
  return true;
}

std::vector<uint8_t> DesktopSession(int depth, panecast::TileCoding coding, Carry carry,
                                    uint8_t settings, bool share, size_t steps = SIZE_MAX) {
  ScenePresenter scene(kWidth, kHeight, depth, coding);
  scene.windows() = SmallDesktop();
  scene.set_foreground(0xB2);
  scene.set_cursor(7, 20, 20);
  if (share) {
    scene.set_share_processes(true);
    scene.windows()[2].shared = true;
    scene.windows()[0].shared = true;
    scene.set_remote_control(1, "attendee-7");
  }
  std::vector<uint8_t> session = {settings};
  if (scene.Capture()) Add(session, scene.packet_bytes(), carry);
  int turn = 0;
  for (const auto& step : Steps()) {
    if (steps-- == 0) break;
    step(scene);
    scene.advance_ticks(700);
    // Control passes on, and the presenter's state with it.
    if (share) scene.set_remote_control(++turn % 2 ? 4 : 1, "attendee-9");
    if (scene.Capture()) Add(session, scene.packet_bytes(), carry);
  }
  return session;
}

// A key frame that says version 2, a difference frame the attendee must ignore, and a
// key frame of version 1 that starts over.
std::vector<uint8_t> LaterVersionSession() {
  ScenePresenter scene(kWidth, kHeight, 16);
  scene.windows() = SmallDesktop();
  std::vector<uint8_t> session = {0};
  scene.Capture();
  std::vector<uint8_t> later = scene.packet_bytes();
  later[panecast::hdr::kVersion] = 2;
  AppendSessionPacket(session, later);
  ++scene.windows()[1].version;
  if (scene.Capture()) AppendSessionPacket(session, scene.packet_bytes());
  scene.Capture(true);
  AppendSessionPacket(session, scene.packet_bytes());
  return session;
}

bool Write(const std::string& folder, const char* name, const std::vector<uint8_t>& session) {
  const std::string path = folder + "/" + name;
  FILE* file = std::fopen(path.c_str(), "wb");
  if (!file) return false;
  const bool ok = std::fwrite(session.data(), 1, session.size(), file) == session.size();
  return std::fclose(file) == 0 && ok;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s FOLDER\n", argv[0]);
    return 2;
  }
  const std::string folder = argv[1];
  using panecast::kCodingJpeg;
  using panecast::kCodingXorZlib;
  using panecast::kCodingZlib;
  const struct {
    const char* name;
    std::vector<uint8_t> session;
  } seeds[] = {
      {"desktop_8bit_palette", DesktopSession(8, kCodingXorZlib, Carry::kWhole, 0, false)},
      {"desktop_16bit", DesktopSession(16, kCodingXorZlib, Carry::kWhole, 0, false)},
      {"desktop_24bit_pieces_all_once",
       DesktopSession(24, kCodingXorZlib, Carry::kPieces, kSessionDrawAllOnce, false)},
      {"desktop_32bit_foreign_order",
       DesktopSession(32, kCodingXorZlib, Carry::kForeignOrder, 0, false)},
      {"shared_processes_in_control",
       DesktopSession(16, kCodingXorZlib, Carry::kPieces, kSessionControlsPresenter, true)},
      // JPEG codes text poorly: two frames are enough to reach its decoding.
      {"jpeg_tiles_24bit", DesktopSession(24, kCodingJpeg, Carry::kWhole, 0, false, 1)},
      {"zlib_tiles_32bit", DesktopSession(32, kCodingZlib, Carry::kWhole, 0, false)},
      {"later_version", LaterVersionSession()},
  };
  for (const auto& seed : seeds) {
    if (!Write(folder, seed.name, seed.session)) {
      std::fprintf(stderr, "cannot write %s/%s\n", folder.c_str(), seed.name);
      return 1;
    }
    std::printf("%-32s %6zu bytes\n", seed.name, seed.session.size());
  }
  return 0;
}
