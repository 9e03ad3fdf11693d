// Feeds arbitrary bytes to the attendee's window-list rebuild as a window-list section and
// as a window-cache section, then writes the rebuilt list out again and reads it back: the
// presenter and attendee must agree on any list an attendee can hold.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "packet/packet_reader.h"
#include "packet/packet_writer.h"
#include "windows/window_sections.h"

using namespace panecast;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < kSectionHeadLength) return 0;
  // An exact-size copy, so reading one byte past the input is caught.
  std::vector<uint8_t> bytes(data, data + size);
  const SectionSpan section{bytes.data(), bytes.size()};

  static WindowSectionReader reader;
  static WindowSectionWriter writer;
  WindowList first, second, echoed;
  if (!reader.Rebuild(section, nullptr, &first)) return 0;
  // The same section again, now with a previous list to fall back on.
  if (!reader.Rebuild(section, &first, &second)) abort();
  reader.ApplyCacheSection(section, &second);
  for (const WindowRecord& r : second)
    if (r.cache_action > 2) abort();

  // What the presenter would send for `second` after `first`, rebuilt by an attendee
  // holding `first`, is `second` again, as far as 16-bit fields carry it.
  GrowableBuffer packet;
  PacketWriter out(packet);
  out.Begin(0, 0, nullptr);
  writer.WriteWindowList(second, &first, out);
  if (!out.Finish()) return 0;
  PacketView view;
  if (!ParsePacket(out.data(), out.size(), &view)) abort();
  if (!reader.Rebuild(view.section(kSectionWindowList), &first, &echoed)) abort();
  second.ClearCacheActions();
  if (echoed.size() != second.size() || memcmp(echoed.data(), second.data(), second.size()) != 0)
    abort();
  return 0;
}
