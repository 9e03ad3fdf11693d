// Records what the web attendee's decoder does, natively, for the WebAssembly build to be
// compared with: scripted desktops at 16, 24 and 32 bits, sent whole or cut into pieces,
// one of them sharing chosen processes only, with the cursor and remote control changing.
//
//   web_recordings FOLDER
//
// writes for each session NAME:
//   NAME.packets   the messages a relay would pass on: u32 length, then the bytes, each;
//   NAME.expected  after each message, what the decoder's interface gives:
//                  u8 applied, u32 width, u32 height, u8 shown, 4 x i32 shown rectangle,
//                  u32 n + n bytes of a left click's command, u32 n + n bytes of a key
//                  press's command, then the RGBA picture (width x height x 4);
// and sessions.txt, one line a session: NAME OWN_ID DRAW_ALL_ONCE.
// All numbers little-endian.
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "packet/byte_io.h"
#include "presenter/packet_pieces.h"
#include "remote/rc_command.h"
#include "scene_presenter.h"
#include "web_attendee.h"

namespace {

using namespace panecast_test;
using Bytes = std::vector<uint8_t>;

constexpr int kWidth = 240, kHeight = 160;
const std::string kOwnId = "web-7";

struct Session {
  std::string name;
  int depth;
  bool pieces;
  bool draw_all_once;
  bool share;
};

void PutU32(Bytes& out, uint32_t v) {
  uint8_t b[4];
  panecast::StoreU32(b, v);
  out.insert(out.end(), b, b + 4);
}

// The desktop's steps after its key frame: typing, moves, a change of Z order and of
// the foreground, cursors of both kinds, minimising, and control passing around.
const std::vector<std::function<void(ScenePresenter&)>>& Steps() {
  static const std::vector<std::function<void(ScenePresenter&)>> steps = {
      [](ScenePresenter& s) { ++s.windows()[1].version; },
      [](ScenePresenter& s) { s.set_remote_control(panecast::RC_CONTROL, kOwnId); },
      [](ScenePresenter& s) { s.windows()[1].rect = {70, 30, 200, 120}; },
      [](ScenePresenter& s) { s.set_cursor(9, 150, 90, true); },
      [](ScenePresenter& s) { std::swap(s.windows()[1], s.windows()[2]); },
      [](ScenePresenter& s) { s.set_remote_control(panecast::RC_POINTER, kOwnId); },
      [](ScenePresenter& s) { s.set_foreground(0xA1); },
      [](ScenePresenter& s) { s.windows()[2].minimised = true; },
      [](ScenePresenter& s) { s.set_cursor(7, 30, 140); },
      [](ScenePresenter& s) { s.windows()[2].minimised = false; },
      [](ScenePresenter& s) { s.set_remote_control(panecast::RC_CONTROL, "someone-else"); },
      [](ScenePresenter& s) { s.windows()[0].rect = {180, 100, 230, 150}; },
      [](ScenePresenter& s) { ++s.windows()[2].version; },
  };
  return steps;
}

std::vector<Bytes> Messages(const Session& session) {
  ScenePresenter scene(kWidth, kHeight, session.depth);
  SceneWindow back(0xA1, {10, 10, 120, 90}, 3);
  SceneWindow text(0xB2, {90, 40, 220, 140}, 5, WindowStyle::kText);
  text.changing = {10, 30, 90, 60};
  SceneWindow plus(0xC3, {20, 80, 80, 140}, 9, WindowStyle::kText);
  plus.shape = {{40, 80, 60, 100}, {20, 100, 80, 120}, {40, 120, 60, 140}};
  scene.windows() = {plus, text, back};
  scene.set_foreground(0xB2);
  scene.set_cursor(5, 60, 50);
  if (session.share) {
    scene.set_share_processes(true);
    scene.windows()[0].shared = true;
    scene.windows()[2].shared = true;
  }
  std::vector<Bytes> messages;
  const auto send = [&] {
    const Bytes packet = scene.packet_bytes();
    const uint32_t count = panecast::CountPieces(packet.data(), packet.size());
    if (!session.pieces || count < 2) {
      messages.push_back(packet);
      return;
    }
    panecast::GrowableBuffer piece;
    for (uint32_t i = 0; i < count; ++i)
      if (panecast::BuildPiece(packet.data(), packet.size(), i, piece))
        messages.emplace_back(piece.data(), piece.data() + piece.size());
  };
  if (scene.Capture()) send();
  for (const auto& step : Steps()) {
    step(scene);
    scene.advance_ticks(500);
    if (scene.Capture()) send();
  }
  // A later key frame starts over on the same surfaces.
  if (scene.Capture(true)) send();
  return messages;
}

void PutCommand(Bytes& out, PcAttendee* attendee, uint32_t length) {
  PutU32(out, length);
  out.insert(out.end(), pc_command(attendee), pc_command(attendee) + length);
}

// What the interface gives after one message, in the order the file lists it.
void Record(PcAttendee* attendee, const Bytes& message, Bytes& out) {
  uint8_t* room = pc_packet_room(attendee, uint32_t(message.size()));
  std::copy(message.begin(), message.end(), room);
  out.push_back(uint8_t(pc_apply_packet(attendee, uint32_t(message.size()))));
  const int width = pc_width(attendee), height = pc_height(attendee);
  PutU32(out, uint32_t(width));
  PutU32(out, uint32_t(height));
  out.push_back(uint8_t(pc_take_shown(attendee)));
  for (int i = 0; i < 4; ++i) PutU32(out, uint32_t(pc_shown_rect(attendee)[i]));
  PutCommand(out, attendee, pc_mouse_command(attendee, panecast::kRcLeftDown, 100, 70, 0));
  PutCommand(out, attendee, pc_key_command(attendee, panecast::kRcKeyDown, 0x41));
  if (const uint8_t* rgba = pc_rgba(attendee))
    out.insert(out.end(), rgba, rgba + size_t(width) * size_t(height) * 4);
}

bool WriteFile(const std::string& path, const Bytes& bytes) {
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return false;
  const bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
  return std::fclose(f) == 0 && ok;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: web_recordings FOLDER\n");
    return 2;
  }
  const std::string folder = argv[1];
  const Session sessions[] = {
      {"whole_16bit", 16, false, false, false},  {"pieces_16bit", 16, true, false, false},
      {"whole_24bit", 24, false, false, false},  {"pieces_24bit", 24, true, true, false},
      {"whole_32bit", 32, false, false, false},  {"pieces_32bit", 32, true, false, false},
      {"shared_32bit", 32, false, false, true},
  };
  std::string list;
  for (const Session& session : sessions) {
    PcAttendee* attendee = pc_create();
    std::copy(kOwnId.begin(), kOwnId.end(), pc_own_id_room(attendee));
    pc_set_own_id(attendee, uint32_t(kOwnId.size()));
    pc_set_draw_all_once(attendee, session.draw_all_once);
    Bytes packets, expected;
    const std::vector<Bytes> messages = Messages(session);
    for (const Bytes& message : messages) {
      PutU32(packets, uint32_t(message.size()));
      packets.insert(packets.end(), message.begin(), message.end());
      Record(attendee, message, expected);
    }
    pc_destroy(attendee);
    if (!WriteFile(folder + "/" + session.name + ".packets", packets) ||
        !WriteFile(folder + "/" + session.name + ".expected", expected)) {
      std::fprintf(stderr, "cannot write %s in %s\n", session.name.c_str(), folder.c_str());
      return 1;
    }
    list += session.name + " " + kOwnId + " " + (session.draw_all_once ? "1" : "0") + "\n";
    std::printf("%s: %zu messages\n", session.name.c_str(), messages.size());
  }
  return WriteFile(folder + "/sessions.txt", Bytes(list.begin(), list.end())) ? 0 : 1;
}
