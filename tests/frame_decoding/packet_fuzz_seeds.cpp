// Writes the seeds of the fuzz targets that read share packets, made by the library's
// own writer from scripted desktops, into a folder per target under the folder given:
//   attendee/       sessions: a key frame and difference frames after it, whole, cut
//                   into pieces or in the other byte order, reaching the window list,
//                   prediction, tiles of every depth and coding, the cursor, the masks
//                   and the window cache;
//   packet/         one packet for each combination of key frame and sections the
//                   sessions hold, one in the other byte order and two pieces;
//   window_list/    the window-list and window-cache sections of those packets;
//   packet_pieces/  piece indexes (32-bit little-endian) before packets of several bands.
// Run it again when the packet format changes, and commit what it writes:
//   packet_fuzz_seeds fuzz/seeds
#include <sys/stat.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "decoding_session.h"
#include "packet/byte_io.h"
#include "packet/packet_layout.h"
#include "packet/packet_reader.h"
#include "presenter/packet_pieces.h"
#include "scene_presenter.h"

namespace {

using namespace panecast_test;
using panecast::ScreenRect;

using Bytes = std::vector<uint8_t>;

enum class Carry { kWhole, kPieces, kForeignOrder };

// Small, so that the fuzzers' inputs stay small.
constexpr int kWidth = 96, kHeight = 64;

std::vector<SceneWindow> SmallDesktop() {
  SceneWindow back(0xA1, {4, 4, 44, 36}, 3);
  SceneWindow text(0xB2, {36, 18, 92, 58}, 5, WindowStyle::kText);
  SceneWindow plus(0xC3, {10, 34, 28, 52}, 9, WindowStyle::kText);
  plus.shape = {{16, 34, 22, 40}, {10, 40, 28, 46}, {16, 46, 22, 52}};
  return {plus, text, back};
}

// The steps every desktop goes through after its key frame.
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

// The packets a presenter sends over the small desktop: the key frame, then one packet
// for each of the first `steps` steps that changes what attendees see.
std::vector<Bytes> DesktopPackets(int depth, panecast::TileCoding coding, bool share,
                                  size_t steps = SIZE_MAX) {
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
  std::vector<Bytes> packets;
  if (scene.Capture()) packets.push_back(scene.packet_bytes());
  int turn = 0;
  for (const auto& step : Steps()) {
    if (steps-- == 0) break;
    step(scene);
    scene.advance_ticks(700);
    // Control passes on, and the presenter's state with it.
    if (share) scene.set_remote_control(++turn % 2 ? 4 : 1, "attendee-9");
    if (scene.Capture()) packets.push_back(scene.packet_bytes());
  }
  return packets;
}

std::vector<Bytes> Pieces(const Bytes& packet) {
  std::vector<Bytes> pieces;
  panecast::GrowableBuffer piece;
  const uint32_t count = panecast::CountPieces(packet.data(), packet.size());
  for (uint32_t i = 0; i < count; ++i)
    if (panecast::BuildPiece(packet.data(), packet.size(), i, piece))
      pieces.emplace_back(piece.data(), piece.data() + piece.size());
  return pieces;
}

Bytes ForeignOrder(Bytes packet) {
  ToForeignOrder(packet);
  return packet;
}

Bytes Session(uint8_t settings, const std::vector<Bytes>& packets, Carry carry) {
  Bytes session = {settings};
  for (const Bytes& packet : packets) {
    const std::vector<Bytes> pieces = Pieces(packet);
    if (carry == Carry::kPieces && pieces.size() > 1) {
      for (const Bytes& piece : pieces) AppendSessionPacket(session, piece);
    } else {
      AppendSessionPacket(session, carry == Carry::kForeignOrder ? ForeignOrder(packet) : packet);
    }
  }
  return session;
}

// A key frame that says version 2, a difference frame the attendee must ignore, and a
// key frame of version 1 that starts over.
Bytes LaterVersionSession() {
  ScenePresenter scene(kWidth, kHeight, 16);
  scene.windows() = SmallDesktop();
  Bytes session = {0};
  scene.Capture();
  Bytes later = scene.packet_bytes();
  later[panecast::hdr::kVersion] = 2;
  AppendSessionPacket(session, later);
  ++scene.windows()[1].version;
  if (scene.Capture()) AppendSessionPacket(session, scene.packet_bytes());
  scene.Capture(true);
  AppendSessionPacket(session, scene.packet_bytes());
  return session;
}

struct Seed {
  std::string name;
  Bytes bytes;
};

// Names a packet by what it holds: "key" or "difference", then its sections.
std::string Describe(const panecast::PacketView& v) {
  static const char* const kNames[] = {"control", "palette", "list", "tiles", "cache", "cursor"};
  std::string name = v.key_frame ? "key" : "difference";
  for (int i = 0; i < panecast::kSectionCount; ++i)
    if (v.section_mask & (1u << i)) name += std::string("_") + kNames[i];
  return name;
}

// One packet for each kind of packet among `packets`, and the different window-list and
// window-cache sections they hold, which the window-list fuzzer reads.
void AddPacketSeeds(const std::vector<Bytes>& packets, std::vector<Seed>* packet_seeds,
                    std::vector<Seed>* section_seeds) {
  std::set<std::string> names;
  std::set<Bytes> sections;
  for (const Seed& s : *packet_seeds) names.insert(s.name);
  for (const Seed& s : *section_seeds) sections.insert(s.bytes);
  for (const Bytes& packet : packets) {
    panecast::PacketView v;
    if (!panecast::ParsePacket(packet.data(), packet.size(), &v)) continue;
    const std::string name = Describe(v);
    if (!names.insert(name).second) continue;
    packet_seeds->push_back({name, packet});
    for (auto kind : {panecast::kSectionWindowList, panecast::kSectionWindowCache}) {
      const panecast::SectionSpan& s = v.section(kind);
      if (!s || !sections.insert(Bytes(s.data, s.data + s.length)).second) continue;
      section_seeds->push_back(
          {(kind == panecast::kSectionWindowList ? "list_of_" : "cache_of_") + name,
           Bytes(s.data, s.data + s.length)});
    }
  }
}

Bytes WithIndex(uint32_t index, const Bytes& packet) {
  Bytes input(4);
  panecast::StoreU32(input.data(), index);
  input.insert(input.end(), packet.begin(), packet.end());
  return input;
}

bool Write(const std::string& folder, const Seed& seed) {
  const std::string path = folder + "/" + seed.name;
  FILE* file = std::fopen(path.c_str(), "wb");
  if (!file) return false;
  const bool ok = std::fwrite(seed.bytes.data(), 1, seed.bytes.size(), file) == seed.bytes.size();
  return std::fclose(file) == 0 && ok;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s FOLDER\n", argv[0]);
    return 2;
  }
  using panecast::kCodingJpeg;
  using panecast::kCodingXorZlib;
  using panecast::kCodingZlib;
  const std::vector<Bytes> palette = DesktopPackets(8, kCodingXorZlib, false);
  const std::vector<Bytes> plain = DesktopPackets(16, kCodingXorZlib, false);
  const std::vector<Bytes> shared = DesktopPackets(16, kCodingXorZlib, true);
  const std::vector<Bytes> colours = DesktopPackets(24, kCodingXorZlib, false);
  const std::vector<Bytes> full = DesktopPackets(32, kCodingXorZlib, false);
  const std::vector<Bytes> copied = DesktopPackets(32, kCodingZlib, false);
  // JPEG codes text poorly: two frames are enough to reach its decoding.
  const std::vector<Bytes> jpeg = DesktopPackets(24, kCodingJpeg, false, 1);

  std::vector<Seed> attendee = {
      {"desktop_8bit_palette", Session(0, palette, Carry::kWhole)},
      {"desktop_16bit", Session(0, plain, Carry::kWhole)},
      {"desktop_24bit_pieces_all_once", Session(kSessionDrawAllOnce, colours, Carry::kPieces)},
      {"desktop_32bit_foreign_order", Session(0, full, Carry::kForeignOrder)},
      {"shared_processes_in_control",
       Session(kSessionControlsPresenter, shared, Carry::kPieces)},
      {"jpeg_tiles_24bit", Session(0, jpeg, Carry::kWhole)},
      {"zlib_tiles_32bit", Session(0, copied, Carry::kWhole)},
      {"later_version", LaterVersionSession()},
  };

  std::vector<Seed> packet, window_list;
  AddPacketSeeds(palette, &packet, &window_list);
  AddPacketSeeds(shared, &packet, &window_list);
  const std::vector<Bytes> key_pieces = Pieces(plain.front());
  packet.push_back({"key_in_other_byte_order", ForeignOrder(plain.front())});
  packet.push_back({"first_piece_of_key", key_pieces.front()});
  packet.push_back({"last_piece_of_key", key_pieces.back()});

  const uint32_t groups = uint32_t(key_pieces.size());
  std::vector<Seed> packet_pieces = {
      {"key_first_piece", WithIndex(0, plain.front())},
      {"key_last_piece", WithIndex(groups - 1, plain.front())},
      {"key_past_last_piece", WithIndex(groups, plain.front())},
      {"shared_key_second_piece", WithIndex(1, shared.front())},
  };

  const std::string root = argv[1];
  const struct {
    const char* folder;
    const std::vector<Seed>& seeds;
  } targets[] = {{"attendee", attendee},
                 {"packet", packet},
                 {"window_list", window_list},
                 {"packet_pieces", packet_pieces}};
  for (const auto& target : targets) {
    const std::string folder = root + "/" + target.folder;
    if (mkdir(folder.c_str(), 0755) != 0 && errno != EEXIST) {
      std::fprintf(stderr, "cannot make %s\n", folder.c_str());
      return 1;
    }
    for (const Seed& seed : target.seeds) {
      if (!Write(folder, seed)) {
        std::fprintf(stderr, "cannot write %s/%s\n", folder.c_str(), seed.name.c_str());
        return 1;
      }
      std::printf("%-14s %-46s %6zu bytes\n", target.folder, seed.name.c_str(),
                  seed.bytes.size());
    }
  }
  return 0;
}
