// Share packet writer, reader and byte-order conversion.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "failure_injection.h"
#include "packet/byte_io.h"
#include "packet/packet_reader.h"
#include "packet/packet_writer.h"

namespace panecast {
namespace {

using Bytes = std::vector<uint8_t>;

// Copies the bytes out, because they live in the GrowableBuffer and the next Begin on that buffer
// reuses the same storage.
Bytes Copy(const PacketWriter& w) { return Bytes(w.data(), w.data() + w.size()); }

const uint8_t kTileA[] = {0x78, 0x9c, 1, 2, 3};
const uint8_t kTileB[] = {9, 8, 7};
const uint8_t kMask[] = {0xAA, 0xBB, 0xCC, 0xDD};
const uint8_t kColour[] = {1, 2, 3, 4, 5, 6};
// The first rectangle's negative left edge checks that signed 16-bit fields survive the round
// trip.
const ShapeRect kShape[] = {{-5, 10, 100, 40}, {0, 40, 90, 300}};

// A key frame with every section, as the presenter writes one. `whole` receives what
// Finish() says; without it the packet must be whole.
Bytes FullKeyFrame(GrowableBuffer& buf, bool* whole = nullptr) {
  PacketWriter w(buf);
  KeyFrameFields key;
  key.app_share = kAppShareOn;
  key.screen_width = 1024;
  key.screen_height = 768;
  // With key fields, Begin writes the 21-byte key header. The sections must then follow in the
  // order of their kind bits, 1 to 32: remote control, palette, window list, tiles, cache, cursor.
  w.Begin(0x01020304, 0x0A0B0C0D, &key);
  const uint8_t id[] = {'b', 'o', 'b'};
  w.AddRemoteControl(1, id, sizeof(id));
  uint8_t palette[3 * 256];
  // Each palette byte is i * 7 cut to 8 bits, so the reader test can check the last byte as
  // uint8_t(767 * 7).
  for (int i = 0; i < 768; ++i) palette[i] = uint8_t(i * 7);
  w.AddPalette(palette);
  w.BeginWindowList(0x1111);
  w.AddWindowEntry(0x1111, true, kShownNormal, -20, 30);
  w.AddWindowEntry(0x2222, false, kShownMinimised, 300, -400);
  // One region record has no rectangles (null, 0) and the other has two, so both record sizes are
  // covered.
  w.AddRegionRecord(0x1111, 640, 480, nullptr, 0);
  w.AddRegionRecord(0x2222, 100, 300, kShape, 2);
  w.BeginTiles();
  TileHeader t{0, FormatByte(16, kCodingXorZlib), 0, 0, 64, 48, 0};
  // BeginTile reserves 100 bytes but only 5 are written. EndTile(5) trims the tile to 14 + 5
  // bytes, as the section lengths below show. If the reservation fails, the copy is skipped,
  // EndTile still runs, and Finish reports the packet as not whole.
  if (uint8_t* room = w.BeginTile(t, 100)) std::memcpy(room, kTileA, sizeof(kTileA));
  w.EndTile(sizeof(kTileA));
  t = TileHeader{3, FormatByte(24, kCodingJpeg), 128, 144, 16, 8, 0};
  if (uint8_t* room = w.BeginTile(t, sizeof(kTileB))) std::memcpy(room, kTileB, sizeof(kTileB));
  w.EndTile(sizeof(kTileB));
  w.AddCacheEntry(0x1111, kCacheWholeVisible);
  w.AddCacheEntry(0x2222, kCacheChangedPart);
  CursorHead c;
  // With the mask and colour flags set, AddCursor appends both bitmaps after its 25-byte section:
  // 4 mask bytes plus 6 colour bytes.
  c.flags = kCursorAlwaysSet | kCursorHasShape | kCursorHasMask | kCursorHasColour;
  c.cursor_id = 0x00010003;
  c.x = 500;
  c.y = 600;
  c.hot_x = 4;
  c.hot_y = 5;
  c.mask_width = 32;
  c.mask_height = 64;
  c.mask_length = sizeof(kMask);
  c.colour_width = 32;
  c.colour_height = 32;
  c.colour_length = sizeof(kColour);
  c.format = FormatByte(16, kCodingZlib);
  w.AddCursor(c, kMask, kColour);
  const bool finished = w.Finish();
  if (whole)
    *whole = finished;
  else
    EXPECT_TRUE(finished);
  return Copy(w);
}

TEST(PacketWriterTest, KeyFrameHeaderAndSectionLengths) {
  GrowableBuffer buf;
  Bytes p = FullKeyFrame(buf);
  ASSERT_GE(p.size(), kKeyHeaderLength);
  // Byte 0 is the header length, 21 for a key frame. Byte 10, 0x3F, sets all six section bits 1 to
  // 32. kAppShareOn is stored as 0xFFFFFFFF at offset 13.
  EXPECT_EQ(p[0], 21);
  EXPECT_EQ(LoadU32(&p[1]), 0x01020304u);
  EXPECT_EQ(LoadU32(&p[5]), 0x0A0B0C0Du);
  EXPECT_EQ(p[9], kFlagKeyFrame | kFlagHostOrder);
  EXPECT_EQ(p[10], 0x3F);
  EXPECT_EQ(LoadU16(&p[11]), 1);
  EXPECT_EQ(LoadU32(&p[13]), 0xFFFFFFFFu);
  EXPECT_EQ(LoadU16(&p[17]), 1024);
  EXPECT_EQ(LoadU16(&p[19]), 768);

  // Section lengths as the layout defines them, one after the other.
  size_t pos = 21;
  // Every section opens with a 5-byte head: a kind byte, then a 32-bit length that counts the
  // head. Remote control is 5 + state 1 + id length 2 = 8, then the id. Palette is 5 + count 2,
  // then 768 bytes. Window list is 5 + foreground 4 + two 16-bit counts = 13, then 13 bytes per
  // entry and 10 bytes per region plus 8 per rectangle. A tile is 14 bytes plus its data. A cache
  // entry is 5 bytes. The cursor is 25 bytes plus its bitmaps.
  const size_t expected[] = {8 + 3,
                             7 + 3 * 256,
                             13 + 13 * 2 + 10 + (10 + 8 * 2),
                             7 + (14 + sizeof(kTileA)) + (14 + sizeof(kTileB)),
                             7 + 5 * 2,
                             25 + sizeof(kMask) + sizeof(kColour)};
  for (int i = 0; i < 6; ++i) {
    ASSERT_LT(pos + 5, p.size());
    // The kind byte of section i equals its bit in the mask.
    EXPECT_EQ(p[pos], 1 << i) << "section " << i;
    EXPECT_EQ(LoadU32(&p[pos + 1]), expected[i]) << "section " << i;
    pos += expected[i];
  }
  // The six sections fill the packet exactly, with no bytes left after them.
  EXPECT_EQ(pos, p.size());
}

TEST(PacketWriterTest, DifferenceFrameHasShortHeaderAndOnlyItsSections) {
  GrowableBuffer buf;
  PacketWriter w(buf);
  w.Begin(7, 99, nullptr);
  CursorHead c;
  c.cursor_id = 42;
  c.x = 3;
  c.y = 4;
  w.AddCursor(c, nullptr, nullptr);
  ASSERT_TRUE(w.Finish());
  // A cursor-only packet: 11 + 25 bytes.
  ASSERT_EQ(w.size(), 36u);
  // A difference frame has an 11-byte header. Its flag byte carries only the host-order bit. Its
  // mask and the first section's kind byte are both the cursor bit.
  EXPECT_EQ(w.data()[0], 11);
  EXPECT_EQ(w.data()[9], kFlagHostOrder);
  EXPECT_EQ(w.data()[10], kSectionCursor);
  EXPECT_EQ(w.data()[11], kSectionCursor);
}

TEST(PacketWriterTest, PaletteSectionIs775Bytes) {
  GrowableBuffer buf;
  PacketWriter w(buf);
  KeyFrameFields key;
  w.Begin(0, 0, &key);
  uint8_t palette[768] = {};
  w.AddPalette(palette);
  ASSERT_TRUE(w.Finish());
  // 775 = 5-byte head + 2-byte count + 768 palette bytes. The count is read just past the head, at
  // 21 + 5.
  EXPECT_EQ(w.size(), 21u + 775u);
  EXPECT_EQ(LoadU16(w.data() + 21 + 5), 256);
}

TEST(PacketWriterTest, RefusesMisuse) {
  struct Case {
    const char* what;
    void (*build)(PacketWriter&);
  };
  const Case cases[] = {
      {"no section at all", [](PacketWriter&) {}},
      {"sections out of order",
       [](PacketWriter& w) {
         w.BeginTiles();
         w.BeginWindowList(1);
       }},
      {"a section twice",
       [](PacketWriter& w) {
         w.AddRemoteControl(3, nullptr, 0);
         w.AddRemoteControl(3, nullptr, 0);
       }},
      {"entry after a region record",
       [](PacketWriter& w) {
         w.BeginWindowList(1);
         w.AddRegionRecord(1, 2, 3, nullptr, 0);
         w.AddWindowEntry(1, false, 1, 0, 0);
       }},
      {"tile outside the tile section", [](PacketWriter& w) { w.BeginTile(TileHeader{}, 4); }},
      {"tile left open",
       [](PacketWriter& w) {
         w.BeginTiles();
         w.BeginTile(TileHeader{}, 4);
       }},
      {"tile longer than reserved",
       [](PacketWriter& w) {
         w.BeginTiles();
         w.BeginTile(TileHeader{}, 4);
         w.EndTile(SIZE_MAX);
       }},
      {"controller id over 512 bytes",
       [](PacketWriter& w) {
         static uint8_t id[513];
         w.AddRemoteControl(1, id, 513);
       }},
  };
  // Each case starts a difference frame, misuses the writer in one way, and then needs Finish to
  // report failure. A writer that refused a step must not produce a packet that looks whole.
  for (const Case& c : cases) {
    GrowableBuffer buf;
    PacketWriter w(buf);
    w.Begin(0, 0, nullptr);
    c.build(w);
    EXPECT_FALSE(w.Finish()) << c.what;
  }
}

TEST(PacketWriterTest, CancelledTileLeavesNoTrace) {
  GrowableBuffer buf;
  PacketWriter w(buf);
  w.Begin(0, 0, nullptr);
  w.BeginTiles();
  w.BeginTile(TileHeader{}, 50);
  // Cancelling drops both the reserved 50 bytes and the tile header, so the packet is 11 + 7 + one
  // 17-byte tile and the tile count reads 1.
  w.CancelTile();
  std::memcpy(w.BeginTile(TileHeader{2, 0x21, 1, 2, 3, 4, 0}, 3), kTileB, 3);
  w.EndTile(3);
  ASSERT_TRUE(w.Finish());
  EXPECT_EQ(w.size(), 11u + 7 + 14 + 3);
  EXPECT_EQ(LoadU16(w.data() + 11 + 5), 1);
}

// The presenter hands out nothing from a writer that failed: whichever reservation
// memory refuses, in whichever section, the packet is not whole.
TEST(PacketWriterTest, AnyReservationRefusedFailsThePacket) {
  GrowableBuffer reference_buffer;
  const Bytes whole_packet = FullKeyFrame(reference_buffer);
  int refused = 0;
  // Run nth makes the nth reservation fail. Once nth is past the last reservation, nothing fires.
  // That run must rebuild the reference packet byte for byte, and the loop ends there.
  for (int nth = 0;; ++nth) {
    GrowableBuffer buf;
    panecast_test::FailureInjection failing(FailurePoint::kRoom, nth);
    bool whole = false;
    const Bytes packet = FullKeyFrame(buf, &whole);
    if (!failing.fired()) {
      EXPECT_TRUE(whole);
      EXPECT_EQ(packet, whole_packet);
      break;
    }
    EXPECT_FALSE(whole) << "reservation " << nth;
    ++refused;
  }
  // Header, every section head and item, tile room and cursor bitmaps.
  EXPECT_GE(refused, 15);
}

TEST(PacketWriterTest, BufferGrowsInMegabyteStepsAndIsReused) {
  GrowableBuffer buf;
  PacketWriter w(buf);
  w.Begin(0, 0, nullptr);
  w.BeginTiles();
  // The packet is 11 + 7 + 14 + 1 MiB + 10 bytes. Growth goes in whole megabytes, so capacity
  // becomes 2 MiB, the first multiple above it.
  const size_t big = (size_t(1) << 20) + 10;
  w.BeginTile(TileHeader{}, big);
  w.EndTile(big);
  ASSERT_TRUE(w.Finish());
  EXPECT_EQ(buf.capacity(), size_t(2) << 20);
  const uint8_t* storage = buf.data();
  // Smaller packets then fit in the grown buffer. The same data pointer and capacity show the
  // storage is reused, not reallocated or shrunk.
  for (int i = 0; i < 3; ++i) {
    w.Begin(uint32_t(i), 0, nullptr);
    w.BeginTiles();
    w.BeginTile(TileHeader{}, 1000);
    w.EndTile(1000);
    ASSERT_TRUE(w.Finish());
  }
  EXPECT_EQ(buf.data(), storage);
  EXPECT_EQ(buf.capacity(), size_t(2) << 20);
}

TEST(PacketReaderTest, ReadsBackEverySection) {
  GrowableBuffer buf;
  Bytes p = FullKeyFrame(buf);
  PacketView v;
  ASSERT_TRUE(ParsePacket(p.data(), p.size(), &v));
  EXPECT_TRUE(v.key_frame);
  EXPECT_EQ(v.frame_seq, 0x01020304u);
  EXPECT_EQ(v.key.screen_width, 1024);
  EXPECT_EQ(v.key.app_share, kAppShareOn);
  // total_length is the whole packet, header included.
  EXPECT_EQ(v.total_length, p.size());

  RemoteControlFields rc;
  ASSERT_TRUE(ReadRemoteControl(v.section(kSectionRemoteControl), &rc));
  EXPECT_EQ(rc.state, 1);
  ASSERT_EQ(rc.id_length, 3);
  EXPECT_EQ(std::memcmp(rc.id, "bob", 3), 0);

  const uint8_t* bgr;
  uint16_t count;
  ASSERT_TRUE(ReadPalette(v.section(kSectionPalette), &bgr, &count));
  EXPECT_EQ(count, 256);
  EXPECT_EQ(bgr[767], uint8_t(767 * 7));

  WindowListReader wl(v.section(kSectionWindowList));
  ASSERT_TRUE(wl.ok());
  EXPECT_EQ(wl.foreground(), 0x1111u);
  EXPECT_EQ(wl.window_count(), 2);
  EXPECT_EQ(wl.region_count(), 2);
  WindowEntryFields e;
  ASSERT_TRUE(wl.NextEntry(&e));
  EXPECT_TRUE(e.process_match);
  EXPECT_EQ(e.left, -20);
  ASSERT_TRUE(wl.NextEntry(&e));
  EXPECT_EQ(e.window, 0x2222u);
  EXPECT_EQ(e.show_state, kShownMinimised);
  EXPECT_EQ(e.top, -400);
  EXPECT_FALSE(wl.NextEntry(&e));
  RegionRecordFields r;
  ASSERT_TRUE(wl.NextRegion(&r));
  EXPECT_EQ(r.rect_count, 0);
  ASSERT_TRUE(wl.NextRegion(&r));
  ASSERT_EQ(r.rect_count, 2);
  ShapeRect s = ShapeRectAt(r.rects, 0);
  EXPECT_EQ(s.left, -5);
  EXPECT_EQ(ShapeRectAt(r.rects, 1).bottom, 300);
  EXPECT_FALSE(wl.NextRegion(&r));

  TileReader tiles(v.section(kSectionTiles));
  ASSERT_EQ(tiles.count(), 2);
  TileHeader th;
  const uint8_t* data;
  ASSERT_TRUE(tiles.Next(&th, &data));
  EXPECT_EQ(th.data_length, sizeof(kTileA));
  EXPECT_EQ(std::memcmp(data, kTileA, sizeof(kTileA)), 0);
  ASSERT_TRUE(tiles.Next(&th, &data));
  EXPECT_EQ(th.band, 3);
  // The format byte packs a depth code and a coding. FormatDepthCode and DepthFromCode must map 24
  // back to 24.
  EXPECT_EQ(DepthFromCode(FormatDepthCode(th.format)), 24);
  EXPECT_EQ(FormatCoding(th.format), kCodingJpeg);
  EXPECT_EQ(th.x, 128);
  EXPECT_EQ(th.y, 144);
  EXPECT_FALSE(tiles.Next(&th, &data));

  CacheEntryReader cache(v.section(kSectionWindowCache));
  uint32_t id;
  uint8_t action;
  // The first cache entry (0x1111) is read past; only the second is checked.
  ASSERT_TRUE(cache.Next(&id, &action));
  ASSERT_TRUE(cache.Next(&id, &action));
  EXPECT_EQ(id, 0x2222u);
  EXPECT_EQ(action, kCacheChangedPart);

  CursorHead c;
  const uint8_t *mask, *colour;
  ASSERT_TRUE(ReadCursor(v.section(kSectionCursor), &c, &mask, &colour));
  EXPECT_EQ(c.cursor_id, 0x00010003u);
  EXPECT_EQ(c.x, 500);
  EXPECT_EQ(c.mask_height, 64);
  EXPECT_EQ(std::memcmp(colour, kColour, sizeof(kColour)), 0);
}

TEST(PacketReaderTest, EveryTruncationIsRefused) {
  GrowableBuffer buf;
  Bytes full = FullKeyFrame(buf);
  // Every prefix from 0 bytes to one short of the full length must be refused. That includes cuts
  // inside section bodies, since each section's length promises bytes beyond the cut.
  for (size_t len = 0; len < full.size(); ++len) {
    // A fresh copy of exactly len bytes, so ASan sees any read past the end.
    Bytes p(full.begin(), full.begin() + len);
    PacketView v;
    EXPECT_FALSE(ParsePacket(p.data(), p.size(), &v)) << "length " << len;
  }
}

// Stretches one section's count so that its items reach past the section.
TEST(PacketReaderTest, CountsPastTheirSectionAreRefused) {
  GrowableBuffer buf;
  Bytes p = FullKeyFrame(buf);
  PacketView v;
  ASSERT_TRUE(ParsePacket(p.data(), p.size(), &v));
  // body() points just past a section's 5-byte head. The const_cast is fine because the view
  // points into p, which is writable. Each edit stays inside its own section, so the later checks
  // are not affected.
  auto body = [&](SectionKind k) {
    return const_cast<uint8_t*>(v.section(k).data) + kSectionHeadLength;
  };

  // Offset 1 is the 16-bit id length after the state byte. 200 is more than the 3 id bytes
  // present.
  StoreU16(body(kSectionRemoteControl) + 1, 200);
  RemoteControlFields rc;
  EXPECT_FALSE(ReadRemoteControl(v.section(kSectionRemoteControl), &rc));
  // A count of 257 asks for one palette entry more than the 768 bytes hold.
  StoreU16(body(kSectionPalette), 257);
  const uint8_t* bgr;
  uint16_t count;
  EXPECT_FALSE(ReadPalette(v.section(kSectionPalette), &bgr, &count));

  // 40 entries of 13 bytes cannot fit, so the reader fails already when it is built.
  StoreU16(body(kSectionWindowList) + 4, 40);  // W
  EXPECT_FALSE(WindowListReader(v.section(kSectionWindowList)).ok());
  StoreU16(body(kSectionWindowList) + 4, 2);
  StoreU16(body(kSectionWindowList) + 6, 3);  // R: one record more than present
  WindowListReader wl(v.section(kSectionWindowList));
  RegionRecordFields r;
  // The window count is checked at construction, but the region count is checked per record. The
  // two records present still read, and the third is refused instead of being read past the
  // section.
  EXPECT_TRUE(wl.NextRegion(&r));
  EXPECT_TRUE(wl.NextRegion(&r));
  EXPECT_FALSE(wl.NextRegion(&r));

  // + 2 skips the tile count. The data length sits 10 bytes into the tile header, after band 1,
  // format 1 and four 16-bit fields.
  uint8_t* first_tile = body(kSectionTiles) + 2;
  StoreU32(first_tile + 10, 0xFFFFFFF0u);  // L past the section
  TileReader tiles(v.section(kSectionTiles));
  TileHeader th;
  const uint8_t* data;
  EXPECT_FALSE(tiles.Next(&th, &data));

  // A count of 3 needs 15 entry bytes, but only two 5-byte entries are present.
  StoreU16(body(kSectionWindowCache), 3);
  EXPECT_FALSE(CacheEntryReader(v.section(kSectionWindowCache)).ok());

  // The colour length sits at offset 17: flags 1, id 4, x and y 4, hot spot 2, mask size 2, mask
  // length 2, colour size 2. 5000 far exceeds the 6 colour bytes present.
  StoreU16(body(kSectionCursor) + 17, 5000);  // colour length
  CursorHead c;
  const uint8_t *mask, *colour;
  EXPECT_FALSE(ReadCursor(v.section(kSectionCursor), &c, &mask, &colour));
}

TEST(PacketReaderTest, AbsentSectionsReadAsFailures) {
  GrowableBuffer buf;
  PacketWriter w(buf);
  w.Begin(1, 2, nullptr);
  // AddCacheEntry opens the cache section by itself. The packet therefore carries only that
  // section, and every other reader has an empty section to refuse.
  w.AddCacheEntry(5, 1);
  ASSERT_TRUE(w.Finish());
  PacketView v;
  ASSERT_TRUE(ParsePacket(w.data(), w.size(), &v));
  RemoteControlFields rc;
  EXPECT_FALSE(ReadRemoteControl(v.section(kSectionRemoteControl), &rc));
  const uint8_t* bgr;
  uint16_t count;
  EXPECT_FALSE(ReadPalette(v.section(kSectionPalette), &bgr, &count));
  EXPECT_FALSE(WindowListReader(v.section(kSectionWindowList)).ok());
  TileHeader th;
  const uint8_t* data;
  EXPECT_FALSE(TileReader(v.section(kSectionTiles)).Next(&th, &data));
  CursorHead c;
  const uint8_t *mask, *colour;
  EXPECT_FALSE(ReadCursor(v.section(kSectionCursor), &c, &mask, &colour));
  EXPECT_TRUE(CacheEntryReader(v.section(kSectionWindowCache)).ok());
}

TEST(PacketReaderTest, RefusesMalformedHeaders) {
  GrowableBuffer buf;
  Bytes good = FullKeyFrame(buf);
  struct Case {
    const char* what;
    size_t offset;
    uint8_t value;
  };
  // Each case changes one byte of a valid key frame. 0x7F adds the bit 0x40 beyond the six known
  // ones. Kind 2 stands where the mask says section 1 comes first. Flags of kFlagKeyFrame alone
  // claim a foreign byte order for bytes written in host order.
  const Case cases[] = {
      {"header length 11 on a key frame", 0, 11},
      {"header length 30", 0, 30},
      {"unknown section bit", 10, 0x7F},
      {"wrong kind byte in first section", 21, 2},
      {"byte order not converted", 9, kFlagKeyFrame},
  };
  for (const Case& c : cases) {
    Bytes p = good;
    p[c.offset] = c.value;
    PacketView v;
    EXPECT_FALSE(ParsePacket(p.data(), p.size(), &v)) << c.what;
  }
  Bytes p = good;
  // Offset 22 is the first section's length field, just after its kind byte at 21. A length of 3
  // is below the 5-byte head.
  StoreU32(&p[22], 3);  // a section shorter than its own head
  PacketView v;
  EXPECT_FALSE(ParsePacket(p.data(), p.size(), &v));
}

// The header of any version is read where every version keeps it, in either byte order,
// and only as far as the packet and its own header length reach. Each case is an
// exact-size copy, so that ASan reports a read past it.
TEST(PacketReaderTest, HeaderReadsInEveryFramingThatHoldsItsFields) {
  // A key frame of version 2, 640 x 480, sharing processes; `length` bytes of it are
  // given, of which the header claims `header_length`.
  struct Case {
    const char* what;
    bool host_order;
    bool key;
    uint8_t header_length;
    size_t length;
    bool read;
  };
  const Case cases[] = {
      {"key frame, header alone", true, true, 21, 21, true},
      {"key frame, longer header and more after it", true, true, 40, 64, true},
      {"key frame, other byte order", false, true, 21, 30, true},
      {"difference frame, longer header", true, false, 16, 16, true},
      {"key frame cut inside the screen height", true, true, 21, 20, false},
      {"key frame whose header stops short of the screen size", true, true, 19, 30, false},
      {"header longer than the packet", true, true, 40, 39, false},
      {"difference frame, header length short of 11", true, false, 10, 16, false},
      {"cut inside the common fields", true, false, 11, 10, false},
  };
  for (const Case& c : cases) {
    // Bytes no field writes stay 0xEE. put16 and put32 skip fields that do not fit, so the
    // cut-short cases are built the same way as whole ones.
    Bytes p(c.length, 0xEE);
    const auto put16 = [&](size_t at, uint16_t v) {
      if (at + 2 <= p.size()) StoreU16(&p[at], c.host_order ? v : ByteSwap16(v));
    };
    const auto put32 = [&](size_t at, uint32_t v) {
      if (at + 4 <= p.size()) StoreU32(&p[at], c.host_order ? v : ByteSwap32(v));
    };
    if (!p.empty()) p[0] = c.header_length;
    put32(hdr::kFrameSeq, 0x01020304);
    put32(hdr::kPresentTime, 0x0A0B0C0D);
    // The flag and mask bytes are written only when the buffer reaches the mask offset.
    if (p.size() > hdr::kSectionMask) {
      p[hdr::kFlags] = uint8_t((c.key ? kFlagKeyFrame : 0) | (c.host_order ? kFlagHostOrder : 0));
      p[hdr::kSectionMask] = 0xFF;
    }
    if (c.key) {
      put16(hdr::kVersion, 2);
      put32(hdr::kAppShare, kAppShareOn);
      put16(hdr::kScreenWidth, 640);
      put16(hdr::kScreenHeight, 480);
    }
    // The copy lets the test show that ReadPacketHeader reads a foreign packet without rewriting
    // it, unlike ConvertToHostOrder.
    const Bytes sent = p;
    PacketHeader h;
    // 99 is a sentinel that must survive a refusal.
    h.frame_seq = 99;
    // A case that is read when it should be refused, or the reverse, is reported once and skipped,
    // so the later checks do not pile failures onto it.
    if (ReadPacketHeader(p.data(), p.size(), &h) != c.read) {
      ADD_FAILURE() << c.what << (c.read ? ": refused" : ": read");
      continue;
    }
    EXPECT_EQ(p, sent) << c.what << ": the packet is left as it came";
    if (!c.read) {
      EXPECT_EQ(h.frame_seq, 99u) << c.what << ": untouched on refusal";
      continue;
    }
    EXPECT_EQ(h.header_length, c.header_length) << c.what;
    EXPECT_EQ(h.frame_seq, 0x01020304u) << c.what;
    EXPECT_EQ(h.present_time, 0x0A0B0C0Du) << c.what;
    EXPECT_EQ(h.key_frame, c.key) << c.what;
    EXPECT_EQ(h.section_mask, 0xFF) << c.what;
    if (!c.key) continue;
    EXPECT_EQ(h.key.version, 2) << c.what;
    EXPECT_EQ(h.key.app_share, kAppShareOn) << c.what;
    EXPECT_EQ(h.key.screen_width, 640) << c.what;
    EXPECT_EQ(h.key.screen_height, 480) << c.what;
  }
  PacketHeader h;
  // A null packet is refused even when it claims 21 bytes.
  EXPECT_FALSE(ReadPacketHeader(nullptr, 21, &h));
}

// Builds big-endian packets byte by byte, independently of the writer.
class BigEndian {
 public:
  // Each method returns *this through the comma operator so that calls chain. u16 writes the high
  // byte first, and u32 writes the high half first.
  BigEndian& u8(uint8_t v) { return b_.push_back(v), *this; }
  BigEndian& u16(uint16_t v) { return u8(uint8_t(v >> 8)).u8(uint8_t(v)); }
  BigEndian& u32(uint32_t v) { return u16(uint16_t(v >> 16)).u16(uint16_t(v)); }
  BigEndian& raw(const uint8_t* p, size_t n) { return b_.insert(b_.end(), p, p + n), *this; }
  Bytes& bytes() { return b_; }

 private:
  Bytes b_;
};

// The packet FullKeyFrame writes, with every multi-byte field big-endian.
Bytes ForeignKeyFrame() {
  BigEndian be;
  // The flag byte holds kFlagKeyFrame without the host-order bit, which is what marks every field
  // after it as big-endian.
  be.u8(21).u32(0x01020304).u32(0x0A0B0C0D).u8(kFlagKeyFrame).u8(0x3F);
  be.u16(1).u32(0xFFFFFFFF).u16(1024).u16(768);
  be.u8(1).u32(11).u8(1).u16(3).raw(reinterpret_cast<const uint8_t*>("bob"), 3);
  be.u8(2).u32(775).u16(256);
  for (int i = 0; i < 768; ++i) be.u8(uint8_t(i * 7));
  // 13 + 26 + 10 + 26 is the head, two 13-byte entries, and two region records; the second record
  // is 10 bytes plus two 8-byte rectangles.
  be.u8(4).u32(13 + 26 + 10 + 26).u32(0x1111).u16(2).u16(2);
  // Negative coordinates go in as 16-bit two's complement: uint16_t(-20) is 0xFFEC.
  be.u32(0x1111).u32(0xFFFFFFFF).u8(1).u16(uint16_t(-20)).u16(30);
  be.u32(0x2222).u32(0).u8(2).u16(300).u16(uint16_t(-400));
  be.u32(0x1111).u16(640).u16(480).u16(0);
  be.u32(0x2222).u16(100).u16(300).u16(2);
  be.u16(uint16_t(-5)).u16(10).u16(100).u16(40).u16(0).u16(40).u16(90).u16(300);
  be.u8(8).u32(7 + 14 + 5 + 14 + 3).u16(2);
  be.u8(0).u8(FormatByte(16, kCodingXorZlib)).u16(0).u16(0).u16(64).u16(48).u32(5).raw(kTileA, 5);
  be.u8(3).u8(FormatByte(24, kCodingJpeg)).u16(128).u16(144).u16(16).u16(8).u32(3).raw(kTileB, 3);
  // 17 = 7-byte head + count, plus two 5-byte entries.
  be.u8(16).u32(17).u16(2).u32(0x1111).u8(1).u32(0x2222).u8(2);
  be.u8(32).u32(25 + 4 + 6).u8(0x1F).u32(0x00010003).u16(500).u16(600).u8(4).u8(5);
  be.u8(32).u8(64).u16(4).u8(32).u8(32).u16(6).u8(FormatByte(16, kCodingZlib));
  be.raw(kMask, 4).raw(kColour, 6);
  return be.bytes();
}

TEST(ByteOrderTest, ForeignPacketConvertsToTheWritersBytes) {
  GrowableBuffer buf;
  Bytes expected = FullKeyFrame(buf);
  Bytes p = ForeignKeyFrame();
  // The frame number reads correctly before conversion, since the accessor honours the byte-order
  // flag.
  EXPECT_EQ(PacketFrameSeq(p.data()), 0x01020304u);
  ASSERT_TRUE(ConvertToHostOrder(p.data(), p.size()));
  // Conversion must swap every multi-byte field, section lengths and counts included, and set the
  // host-order flag. Only then does the result equal the writer's bytes exactly.
  EXPECT_EQ(p, expected);
  // Converting again changes nothing: the flag now says host order.
  ASSERT_TRUE(ConvertToHostOrder(p.data(), p.size()));
  EXPECT_EQ(p, expected);
}

TEST(ByteOrderTest, TruncatedForeignPacketsAreRefused) {
  Bytes foreign = ForeignKeyFrame();
  for (size_t len = 0; len < foreign.size(); ++len) {
    // Every prefix must be refused, so conversion has to check each length before it swaps a
    // field.
    Bytes p(foreign.begin(), foreign.begin() + len);
    EXPECT_FALSE(ConvertToHostOrder(p.data(), p.size())) << "length " << len;
  }
}

TEST(AccessorTest, HeaderFieldsInEitherByteOrder) {
  uint8_t key_foreign[11] = {21, 0, 0, 0, 5, 0, 0, 1, 0, kFlagKeyFrame, 0};
  EXPECT_EQ(PacketFrameSeq(key_foreign), 5u);
  // Bytes 5 to 8 (0,0,1,0) read big-endian give 256.
  EXPECT_EQ(PacketPresentTime(key_foreign), 256u);
  EXPECT_TRUE(PacketIsKeyFrame(key_foreign));
  // Here bytes 5 to 8 are 0,1,0,0 in host order, which is 256 again. More-pieces is set but the
  // key-frame bit is not.
  uint8_t host[11] = {11, 5, 0, 0, 0, 0, 1, 0, 0, kFlagHostOrder | kFlagMorePieces, 0};
  EXPECT_EQ(PacketFrameSeq(host), 5u);
  EXPECT_EQ(PacketPresentTime(host), 256u);
  EXPECT_FALSE(PacketIsKeyFrame(host));
}

TEST(AccessorTest, NullPacketReadsAsNothing) {
  EXPECT_EQ(PacketFrameSeq(nullptr), 0u);
  EXPECT_EQ(PacketPresentTime(nullptr), 0u);
  EXPECT_FALSE(PacketIsKeyFrame(nullptr));
}

}  // namespace
}  // namespace panecast
