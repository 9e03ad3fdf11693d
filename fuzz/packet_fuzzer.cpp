// Feeds arbitrary bytes through the packet path an attendee runs on network input:
// byte-order conversion, the section walk and every section reader.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "packet/packet_reader.h"

using namespace panecast;

// Each input is one packet, and a refusal at any stage just ends the run, so only reads outside
// the buffer or crashes are findings.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // An exact-size copy, so reading one byte past the input is caught.
  std::vector<uint8_t> packet(data, data + size);
  // Conversion runs in place on the copy and must come before parsing; a packet it refuses is
  // never walked.
  if (!ConvertToHostOrder(packet.data(), packet.size())) return 0;
  PacketView v;
  if (!ParsePacket(packet.data(), packet.size(), &v)) return 0;
  uint32_t sum = 0;
  // Each section is read on its own; an absent one tests false and is skipped.
  if (const SectionSpan& s = v.section(kSectionRemoteControl)) {
    RemoteControlFields rc;
    if (ReadRemoteControl(s, &rc) && rc.id_length) sum += rc.id[rc.id_length - 1];
  }
  if (const SectionSpan& s = v.section(kSectionPalette)) {
    const uint8_t* bgr;
    uint16_t count;
    // Each palette entry takes three bytes, so the last byte sits at 3 * count - 1; for example,
    // count 2 reads index 5.
    if (ReadPalette(s, &bgr, &count) && count) sum += bgr[3 * count - 1];
  }
  if (const SectionSpan& s = v.section(kSectionWindowList)) {
    WindowListReader wl(s);
    WindowEntryFields e;
    while (wl.NextEntry(&e)) sum += e.window;
    // Regions come from the same reader once its entries run out.
    RegionRecordFields r;
    while (wl.NextRegion(&r))
      for (uint16_t i = 0; i < r.rect_count; ++i) sum += uint16_t(ShapeRectAt(r.rects, i).bottom);
  }
  if (const SectionSpan& s = v.section(kSectionTiles)) {
    TileReader tiles(s);
    TileHeader h;
    const uint8_t* d;
    // Reading the last byte of each tile's data checks that data_length stays inside the section.
    while (tiles.Next(&h, &d))
      if (h.data_length) sum += d[h.data_length - 1];
  }
  if (const SectionSpan& s = v.section(kSectionWindowCache)) {
    CacheEntryReader cache(s);
    uint32_t id;
    uint8_t action;
    while (cache.Next(&id, &action)) sum += action;
  }
  if (const SectionSpan& s = v.section(kSectionCursor)) {
    CursorHead c;
    const uint8_t *mask, *colour;
    if (ReadCursor(s, &c, &mask, &colour) && c.colour_length) sum += colour[c.colour_length - 1];
  }
  // The volatile store keeps the sum from being optimised away, so every read above really
  // happens.
  volatile uint32_t sink = sum;
  (void)sink;
  return 0;
}
