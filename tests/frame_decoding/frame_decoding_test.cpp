// The attendee's decoder natively, on real packets from a presenter over a scripted
// desktop: after every packet the composition surface equals the presenter's reference
// picture at the transmission depth, whether packets come whole, in pieces or in the
// other byte order; pieces update only their bands; the cursor, the masks of application
// sharing and the version gate; broken packets are refused without harm.
#include <gtest/gtest.h>

#include <dirent.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "attendee/desktop_decoder.h"
#include "attendee/tile_painter.h"
#include "decoding_session.h"
#include "memory_display.h"
#include "packet/byte_io.h"
#include "packet/packet_reader.h"
#include "packet/tile_decoder.h"
#include "presenter/packet_pieces.h"
#include "scene_presenter.h"

namespace panecast {

void PrintTo(const ScreenRect& r, std::ostream* os) {
  *os << "{" << r.left << ", " << r.top << ", " << r.right << ", " << r.bottom << "}";
}

namespace {

using panecast_test::FirstDifference;
using panecast_test::MemoryDisplay;
using panecast_test::SceneWindow;
using panecast_test::ScenePresenter;
using panecast_test::WindowStyle;

enum class Delivery { kWhole, kPieces, kForeignOrder };

// An attendee: the decoder with a display in memory.
struct Viewer {
  MemoryDisplay display;
  DesktopDecoder decoder;

  bool Apply(std::vector<uint8_t> packet) {
    return decoder.Apply(display, packet.data(), uint32_t(packet.size()));
  }
  // The presenter's last packet, as the client would carry it.
  bool Receive(const ScenePresenter& scene, Delivery how) {
    return Deliver(scene.packet_bytes(), how);
  }
  bool Deliver(std::vector<uint8_t> packet, Delivery how) {
    const uint32_t pieces = CountPieces(packet.data(), packet.size());
    if (how == Delivery::kPieces && pieces > 1) {
      GrowableBuffer piece;
      for (uint32_t i = 0; i < pieces; ++i) {
        if (!BuildPiece(packet.data(), packet.size(), i, piece)) return false;
        if (!Apply(std::vector<uint8_t>(piece.data(), piece.data() + piece.size()))) return false;
      }
      return true;
    }
    if (how == Delivery::kForeignOrder) panecast_test::ToForeignOrder(packet);
    return Apply(packet);
  }
};

std::vector<SceneWindow> Desktop() {
  SceneWindow back{0xA1, {20, 20, 180, 140}, 3};
  SceneWindow text{0xB2, {120, 60, 300, 190}, 5, WindowStyle::kText};
  SceneWindow round{0xC3, {40, 100, 100, 160}, 9};
  // A window region: a plus sign.
  round.shape = {{60, 100, 80, 120}, {40, 120, 100, 140}, {60, 140, 80, 160}};
  return {round, text, back};
}

// The first pixel where the display surface shows neither the composition nor the cursor's
// mark; empty when there is none.
std::string DisplayDifference(const MemoryDisplay& display) {
  const PixelPicture& shown = display.display();
  const PixelPicture& composed = display.composition();
  for (int y = 0; y < shown.height(); ++y)
    for (int x = 0; x < shown.width(); ++x) {
      const uint32_t pixel = shown.row(y)[x];
      if (pixel != composed.row(y)[x] && pixel != MemoryDisplay::kCursorPixel)
        return std::to_string(x) + "," + std::to_string(y);
    }
  return "";
}

TEST(FrameDecodingTest, PicturesStayEqualThroughAScriptedDesktop) {
  struct Step {
    const char* what;
    void (*act)(ScenePresenter&);
  };
  const Step steps[] = {
      {"key frame", [](ScenePresenter&) {}},
      {"recolour", [](ScenePresenter& s) { ++s.windows()[1].version; }},
      {"move", [](ScenePresenter& s) {
         s.windows()[2].rect = {80, 50, 240, 170};
       }},
      {"raise", [](ScenePresenter& s) { std::swap(s.windows()[1], s.windows()[2]); }},
      {"activate", [](ScenePresenter& s) { s.set_foreground(0xB2); }},
      {"cursor", [](ScenePresenter& s) { s.set_cursor(7, 150, 90, true); }},
      {"minimise", [](ScenePresenter& s) { s.windows()[2].minimised = true; }},
      {"restore", [](ScenePresenter& s) { s.windows()[2].minimised = false; }},
      {"uncover", [](ScenePresenter& s) { s.windows()[0].rect = {240, 130, 300, 190}; }},
      {"move back", [](ScenePresenter& s) { s.windows()[0].rect = {40, 100, 100, 160}; }},
      {"close", [](ScenePresenter& s) { s.windows().erase(s.windows().begin()); }},
      {"nothing but time", [](ScenePresenter& s) { s.advance_ticks(3000); }},
  };
  for (int depth : {8, 16, 24, 32}) {
    for (Delivery how : {Delivery::kWhole, Delivery::kPieces, Delivery::kForeignOrder}) {
      SCOPED_TRACE(testing::Message() << "depth " << depth << " delivery " << int(how));
      ScenePresenter scene(320, 200, depth);
      scene.windows() = Desktop();
      scene.set_foreground(0xA1);
      scene.set_cursor(5, 30, 30);
      Viewer viewer;
      for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        step.act(scene);
        scene.advance_ticks(700);
        if (!scene.Capture()) continue;  // nothing to send
        ASSERT_TRUE(viewer.Receive(scene, how));
        ASSERT_EQ(FirstDifference(viewer.display.composition(), scene.reference(), depth), "");
        ASSERT_EQ(DisplayDifference(viewer.display), "");
      }
    }
  }
}

TEST(FrameDecodingTest, MovedWindowIsPredictedOnBothSides) {
  ScenePresenter scene(320, 200, 32);
  scene.windows() = Desktop();
  Viewer viewer;
  ASSERT_TRUE(scene.Capture());
  ASSERT_TRUE(viewer.Receive(scene, Delivery::kWhole));

  // The text window, in full view, moves up and left, over the back window.
  scene.windows()[1].rect = {100, 10, 280, 140};
  ASSERT_TRUE(scene.Capture());
  // Only what the move uncovered goes as tiles; the window itself comes from the cache.
  PacketView v;
  std::vector<uint8_t> packet = scene.packet_bytes();
  ASSERT_TRUE(ParsePacket(packet.data(), packet.size(), &v));
  TileReader tiles(v.section(kSectionTiles));
  TileHeader t;
  const uint8_t* data;
  while (tiles.Next(&t, &data)) {
    const ScreenRect tile = {t.x, t.y, t.x + t.width, t.y + t.height};
    const ScreenRect moved = scene.windows()[1].rect;
    const bool inside_uncovered_part = tile.right <= moved.left || tile.bottom <= moved.top ||
                                       tile.left >= moved.right || tile.top >= moved.bottom;
    EXPECT_TRUE(inside_uncovered_part) << t.x << "," << t.y;
  }
  ASSERT_TRUE(viewer.Receive(scene, Delivery::kWhole));
  EXPECT_FALSE(viewer.decoder.tracker().predicted().empty());
  EXPECT_EQ(FirstDifference(viewer.display.composition(), scene.reference(), 32), "");
}

// The attendee takes a window's pixels into its cache only when they are about to be
// painted over or read. Prediction must still paint what the presenter's cache holds:
// the window as it was at its last copy, not what it showed after, when it changed too
// soon after that copy for the cache to follow.
TEST(FrameDecodingTest, PredictionPaintsTheCachedCopyNotTheChangesAfterIt) {
  for (Delivery how : {Delivery::kWhole, Delivery::kPieces}) {
    SCOPED_TRACE(testing::Message() << "delivery " << int(how));
    ScenePresenter scene(320, 200, 32);
    scene.windows() = Desktop();
    scene.set_foreground(0xA1);
    Viewer viewer;
    ASSERT_TRUE(scene.Capture());
    ASSERT_TRUE(viewer.Receive(scene, how));
    SceneWindow& text = scene.windows()[1];
    const auto step = [&](const char* what, bool predicted) {
      SCOPED_TRACE(what);
      scene.advance_ticks(300);
      ASSERT_TRUE(scene.Capture());
      ASSERT_TRUE(viewer.Receive(scene, how));
      EXPECT_EQ(!viewer.decoder.tracker().predicted().empty(), predicted);
      EXPECT_EQ(FirstDifference(viewer.display.composition(), scene.reference(), 32), "");
    };
    ++text.version;
    step("changed", false);
    ++text.version;
    step("changed again", false);
    text.rect = {100, 10, 280, 140};
    step("moved", true);
    // Activated: its other slot, which holds nothing yet; then back to the first.
    scene.set_foreground(0xB2);
    step("activated", false);
    ++text.version;
    step("changed while active", false);
    scene.set_foreground(0xA1);
    text.rect = {120, 60, 300, 190};
    step("deactivated and moved back", true);
  }
}

// The attendee leaves its cache pictures uncleared when it makes them, and clears what it
// never wrote when one is first read. A window whose top rows were hidden when it was
// cached, then moved into full view, is predicted with those rows black, as the
// presenter's picture has them. (Under the sanitizers new memory starts with a fill
// pattern, so leaving them uncleared shows.)
TEST(FrameDecodingTest, PartOfAWindowNeverCachedIsPredictedBlack) {
  ScenePresenter scene(320, 200, 32);
  scene.windows() = {SceneWindow(0xA1, {0, 0, 120, 30}, 3),
                     SceneWindow(0xB2, {0, 0, 100, 80}, 5, WindowStyle::kText)};
  Viewer viewer;
  ASSERT_TRUE(scene.Capture());
  ASSERT_TRUE(viewer.Receive(scene, Delivery::kWhole));
  scene.windows()[1].rect = {150, 100, 250, 180};
  ASSERT_TRUE(scene.Capture());
  ASSERT_TRUE(viewer.Receive(scene, Delivery::kWhole));
  EXPECT_FALSE(viewer.decoder.tracker().predicted().empty());
  EXPECT_EQ(FirstDifference(viewer.display.composition(), scene.reference(), 32), "");
}

// Rows of a split frame's pieces: each piece's update lies between the end of the band
// of the piece before it and the end of its own band, the last one down to the bottom.
TEST(FrameDecodingTest, PiecesUpdateOnlyTheirBandsOrAllOnceAtTheEnd) {
  for (bool all_once : {false, true}) {
    SCOPED_TRACE(all_once ? "draw all once" : "each piece");
    ScenePresenter scene(320, 160, 16);  // bands of 10 rows
    scene.windows() = Desktop();
    scene.set_cursor(5, 20, 20);
    Viewer viewer;
    viewer.display.set_draw_all_once(all_once);
    ASSERT_TRUE(scene.Capture());
    ASSERT_TRUE(viewer.Receive(scene, Delivery::kWhole));
    // Content changes, a move predicted over many bands, and the cursor moving: the
    // prediction and the cursor boxes are cut to each piece's rows too.
    ++scene.windows()[2].version;
    scene.windows()[1].rect = {100, 10, 280, 140};
    scene.set_cursor(5, 250, 120);
    ASSERT_TRUE(scene.Capture());
    std::vector<uint8_t> packet = scene.packet_bytes();
    const uint32_t pieces = CountPieces(packet.data(), packet.size());
    ASSERT_GT(pieces, 2u);

    // The cursor's old and new boxes go with every piece, down to its band's end.
    ScreenRegion boxes, rest;
    const ScreenRect box_rects[] = {{15, 14, 79, 78}, {245, 114, 309, 178}};
    boxes.SetRects(box_rects, 2);
    GrowableBuffer piece;
    ScreenRegion all_tiles, presented;
    int last_band_end = 0;
    for (uint32_t i = 0; i < pieces; ++i) {
      SCOPED_TRACE(i);
      ASSERT_TRUE(BuildPiece(packet.data(), packet.size(), i, piece));
      PacketView v;
      ASSERT_TRUE(ParsePacket(piece.data(), piece.size(), &v));
      TileReader tiles(v.section(kSectionTiles));
      TileHeader t;
      const uint8_t* data;
      int band = 0;
      while (tiles.Next(&t, &data)) {
        band = t.band;
        ScreenRegion tile;
        tile.SetRect({t.x, t.y, t.x + t.width, t.y + t.height});
        all_tiles.Unite(tile);
      }
      const int before = viewer.display.present_count();
      ASSERT_TRUE(viewer.Apply(std::vector<uint8_t>(piece.data(), piece.data() + piece.size())));
      const bool last = i + 1 == pieces;
      const int band_end = last ? 160 : (band + 1) * 10;
      if (all_once && !last) {
        EXPECT_EQ(viewer.display.present_count(), before);
      } else {
        EXPECT_EQ(viewer.display.present_count(), before + 1);
        const int top = all_once ? 0 : last_band_end;
        rest.CopyFrom(viewer.display.last_presented());
        rest.Subtract(boxes);
        for (const ScreenRect& r : rest) EXPECT_GE(r.top, top);
        for (const ScreenRect& r : viewer.display.last_presented()) EXPECT_LE(r.bottom, band_end);
        presented.Unite(viewer.display.last_presented());
      }
      last_band_end = band_end;
    }
    // Every tile reached the window.
    all_tiles.Subtract(presented);
    EXPECT_TRUE(all_tiles.empty());
    EXPECT_EQ(FirstDifference(viewer.display.composition(), scene.reference(), 16), "");
  }
}

bool BoxIs(const PixelPicture& picture, const ScreenRect& box, uint32_t pixel) {
  const ScreenRect c = picture.Clip(box);
  for (int y = c.top; y < c.bottom; ++y)
    for (int x = c.left; x < c.right; ++x)
      if ((picture.row(y)[x] & 0xFFFFFF) != pixel) return false;
  return !c.empty();
}

TEST(FrameDecodingTest, CursorRepaintsItsOldAndNewBoxOnly) {
  ScenePresenter scene(320, 200, 24);
  scene.windows() = Desktop();
  scene.set_cursor(7, 100, 80);
  Viewer viewer;
  ASSERT_TRUE(scene.Capture());
  ASSERT_TRUE(viewer.Receive(scene, Delivery::kWhole));
  const ScreenRect first = {95, 74, 159, 138};  // position minus the hot spot (5, 6)
  EXPECT_TRUE(BoxIs(viewer.display.display(), first, MemoryDisplay::kCursorPixel));
  EXPECT_EQ(viewer.display.cursor_shapes(), 1u);

  scene.set_cursor(7, 200, 120);
  ASSERT_TRUE(scene.Capture());
  EXPECT_EQ(scene.packet_size(), kHeaderLength + kCursorHeadSize) << "a known shape moves alone";
  ASSERT_TRUE(viewer.Receive(scene, Delivery::kWhole));
  ScreenRegion expected, second;
  expected.SetRect(first);
  second.SetRect({195, 114, 259, 178});
  expected.Unite(second);
  EXPECT_TRUE(std::equal(expected.begin(), expected.end(), viewer.display.last_presented().begin(),
                         viewer.display.last_presented().end()));
  EXPECT_TRUE(BoxIs(viewer.display.display(), {195, 114, 259, 178}, MemoryDisplay::kCursorPixel));
  EXPECT_FALSE(BoxIs(viewer.display.display(), {95, 74, 100, 80}, MemoryDisplay::kCursorPixel))
      << "the old box shows the picture again";

  // Another shape, then the first again: the cache holds it, no bitmaps needed.
  scene.set_cursor(8, 50, 50, true);
  ASSERT_TRUE(scene.Capture());
  ASSERT_TRUE(viewer.Receive(scene, Delivery::kWhole));
  scene.set_cursor(7, 60, 60);
  ASSERT_TRUE(scene.Capture());
  EXPECT_EQ(scene.packet_size(), kHeaderLength + kCursorHeadSize);
  ASSERT_TRUE(viewer.Receive(scene, Delivery::kWhole));
  EXPECT_EQ(viewer.display.cursor_shapes(), 2u);
  EXPECT_TRUE(BoxIs(viewer.display.display(), {55, 54, 119, 118}, MemoryDisplay::kCursorPixel));

  // The attendee in control sees the shape as its own pointer, not in the picture.
  viewer.display.set_controls_presenter(true);
  scene.set_cursor(7, 250, 150);
  ASSERT_TRUE(scene.Capture());
  ASSERT_TRUE(viewer.Receive(scene, Delivery::kWhole));
  EXPECT_FALSE(BoxIs(viewer.display.display(), {245, 144, 250, 150}, MemoryDisplay::kCursorPixel));

  // A key frame forgets the cursor until a cursor section comes.
  viewer.display.set_controls_presenter(false);
  scene.set_cursor(0, 0, 0);
  ASSERT_TRUE(scene.Capture(true));
  ASSERT_TRUE(viewer.Receive(scene, Delivery::kWhole));
  EXPECT_EQ(viewer.display.cursor_shapes(), 0u);
  EXPECT_EQ(FirstDifference(viewer.display.display(), scene.reference(), 24), "");
}

// A cursor section names its shape by identifier. An identifier the attendee does not
// know, without a shape that can be made, leaves no cursor drawn: the shape before must
// not show at the new place.
TEST(FrameDecodingTest, UnknownCursorWithoutAShapeIsNotDrawn) {
  const uint8_t undecodable[] = {0x78, 0x9c, 0xEE, 0xEE, 0xEE, 0xEE};
  struct Case {
    const char* what;
    uint8_t flags;
  };
  const Case cases[] = {
      {"no shape", kCursorAlwaysSet},
      {"a shape that does not decode", kCursorAlwaysSet | kCursorHasShape | kCursorHasMask},
  };
  // Each case in a function of its own, so that a failed assertion ends only that case.
  const auto check = [&undecodable](const Case& c) {
    SCOPED_TRACE(c.what);
    ScenePresenter scene(320, 200, 24);
    scene.windows() = Desktop();
    scene.set_cursor(7, 100, 80);
    Viewer viewer;
    ASSERT_TRUE(scene.Capture());
    ASSERT_TRUE(viewer.Receive(scene, Delivery::kWhole));
    ASSERT_TRUE(BoxIs(viewer.display.display(), {95, 74, 159, 138}, MemoryDisplay::kCursorPixel));

    GrowableBuffer buffer;
    PacketWriter writer(buffer);
    writer.Begin(1, 0, nullptr);
    CursorHead head;
    head.flags = c.flags;
    head.cursor_id = 99;
    head.x = 200;
    head.y = 120;
    if (c.flags & kCursorHasMask) {
      head.mask_width = 32;
      head.mask_height = 64;
      head.mask_length = sizeof(undecodable);
      head.format = FormatByte(24, kCodingZlib);
    }
    writer.AddCursor(head, undecodable, nullptr);
    ASSERT_TRUE(writer.Finish());
    ASSERT_TRUE(viewer.Apply(std::vector<uint8_t>(writer.data(), writer.data() + writer.size())));
    EXPECT_EQ(FirstDifference(viewer.display.display(), scene.reference(), 24), "")
        << "no cursor anywhere, the old one erased";

    // The shape known under its identifier still comes back without bitmaps.
    scene.set_cursor(7, 60, 60);
    ASSERT_TRUE(scene.Capture());
    ASSERT_EQ(scene.packet_size(), kHeaderLength + kCursorHeadSize);
    ASSERT_TRUE(viewer.Receive(scene, Delivery::kWhole));
    EXPECT_TRUE(BoxIs(viewer.display.display(), {55, 54, 119, 118}, MemoryDisplay::kCursorPixel));
  };
  for (const Case& c : cases) check(c);
}

TEST(FrameDecodingTest, SharingSomeProcessesMasksTheRest) {
  ScenePresenter scene(320, 200, 32);
  std::vector<SceneWindow> windows = Desktop();
  windows[2].shared = true;                // the back window, partly under the text window
  windows[1].rect = {120, 60, 300, 190};
  scene.windows() = windows;
  scene.set_share_processes(true);
  Viewer viewer;
  ASSERT_TRUE(scene.Capture());
  ASSERT_TRUE(viewer.Receive(scene, Delivery::kWhole));
  const PixelPicture& shown = viewer.display.display();
  EXPECT_TRUE(BoxIs(shown, {0, 0, 320, 20}, MemoryDisplay::kUnsharedPixel));
  EXPECT_TRUE(BoxIs(shown, {200, 20, 320, 60}, MemoryDisplay::kUnsharedPixel));
  EXPECT_TRUE(BoxIs(shown, {120, 60, 180, 140}, MemoryDisplay::kHiddenPixel))
      << "the shared window under the text window";
  EXPECT_EQ(shown.row(30)[30] & 0xFFFFFF, scene.reference().row(30)[30] & 0xFFFFFF);
  EXPECT_NE(scene.reference().row(30)[30] & 0xFFFFFF, 0u);

  // No shared window left: the whole frame is plain.
  scene.windows().pop_back();
  ASSERT_TRUE(scene.Capture());
  ASSERT_TRUE(viewer.Receive(scene, Delivery::kWhole));
  EXPECT_TRUE(BoxIs(shown, {0, 0, 320, 200}, MemoryDisplay::kUnsharedPixel));
}

TEST(FrameDecodingTest, BrokenPacketsAreRefusedWholeAndLeaveThePictureAlone) {
  ScenePresenter scene(160, 96, 16);
  scene.windows() = Desktop();
  scene.set_cursor(5, 30, 30, true);
  ASSERT_TRUE(scene.Capture());
  const std::vector<uint8_t> key = scene.packet_bytes();
  ++scene.windows()[1].version;
  ASSERT_TRUE(scene.Capture());
  const std::vector<uint8_t> difference = scene.packet_bytes();

  Viewer viewer;
  EXPECT_FALSE(viewer.Apply(difference)) << "no key frame yet";
  for (size_t cut = 0; cut < key.size(); ++cut)
    ASSERT_FALSE(viewer.Apply(std::vector<uint8_t>(key.begin(), key.begin() + cut))) << cut;
  EXPECT_FALSE(viewer.display.has_frame());
  ASSERT_TRUE(viewer.Apply(key));
  for (size_t cut = 0; cut < difference.size(); ++cut)
    ASSERT_FALSE(viewer.Apply(std::vector<uint8_t>(difference.begin(), difference.begin() + cut)))
        << cut;
  EXPECT_TRUE(viewer.Apply(difference));
  EXPECT_EQ(FirstDifference(viewer.display.composition(), scene.reference(), 16), "");
}

TEST(FrameDecodingTest, TilesOutsideTheFrameOrUndecodableAreLeftOut) {
  ScenePresenter scene(160, 96, 32);
  scene.windows() = Desktop();
  Viewer viewer;
  ASSERT_TRUE(scene.Capture());
  ASSERT_TRUE(viewer.Receive(scene, Delivery::kWhole));
  ++scene.windows()[2].version;
  ASSERT_TRUE(scene.Capture());
  std::vector<uint8_t> packet = scene.packet_bytes();
  PacketView v;
  ASSERT_TRUE(ParsePacket(packet.data(), packet.size(), &v));
  // The first tile moved past the frame's right edge, the second one's data damaged.
  TileReader tiles(v.section(kSectionTiles));
  ASSERT_GE(tiles.count(), 2);
  const size_t first = size_t(v.section(kSectionTiles).data - packet.data()) + tiles.offset();
  TileHeader t;
  const uint8_t* data;
  ASSERT_TRUE(tiles.Next(&t, &data));
  StoreU16(packet.data() + first + 2, uint16_t(160 - t.width + 1));
  ASSERT_TRUE(tiles.Next(&t, &data));
  packet[size_t(data - packet.data()) + 2] ^= 0xFF;
  const std::vector<uint32_t> before(viewer.display.composition().row(0),
                                     viewer.display.composition().row(0) + 160 * 96);
  ASSERT_TRUE(viewer.Apply(packet));
  const std::vector<uint32_t> after(viewer.display.composition().row(0),
                                    viewer.display.composition().row(0) + 160 * 96);
  EXPECT_NE(before, after) << "the other tiles still apply";
  EXPECT_NE(FirstDifference(viewer.display.composition(), scene.reference(), 32), "");
}

// A 32-bit key frame's picture worked out the plain way: every tile that decodes and lies
// within the frame, in turn, XORed or copied onto black.
void PaintKeyFrame(const std::vector<uint8_t>& packet, PixelPicture* picture) {
  PacketView v;
  ASSERT_TRUE(ParsePacket(packet.data(), packet.size(), &v));
  ASSERT_TRUE(picture->Allocate(v.key.screen_width, v.key.screen_height));
  TileReader tiles(v.section(kSectionTiles));
  TileDecoder decoder;
  TileHeader t;
  const uint8_t* data;
  while (tiles.Next(&t, &data)) {
    std::vector<uint8_t> pixels(DecodedTileSize(t.width, t.height, 32));
    if (t.x + t.width > picture->width() || t.y + t.height > picture->height() ||
        decoder.Decode(FormatCoding(t.format), data, t.data_length, t.width, t.height, 32,
                       pixels.data(), pixels.size()) != TileDecodeResult::kOk)
      continue;
    PaintTile(*picture, nullptr, t.x, t.y, DibImage{pixels.data(), t.width, t.height, 32},
              TileAppliesByXor(FormatCoding(t.format), 32));
  }
}

// Surfaces of the same size are kept from key frame to key frame and not cleared first.
// Whatever was shown before, a key frame leaves what it leaves on new surfaces: black
// wherever its tiles do not reach, also when a tile is damaged or lies over another.
TEST(FrameDecodingTest, KeyFrameGivesTheSamePictureWhateverCameBefore) {
  ScenePresenter scene(160, 96, 32);
  scene.windows() = Desktop();
  ASSERT_TRUE(scene.Capture());
  const std::vector<uint8_t> before = scene.packet_bytes();
  ++scene.windows()[1].version;
  scene.windows()[2].rect = {70, 30, 150, 90};
  ASSERT_TRUE(scene.Capture(true));
  const std::vector<uint8_t> key = scene.packet_bytes();

  PacketView v;
  ASSERT_TRUE(ParsePacket(key.data(), key.size(), &v));
  TileReader tiles(v.section(kSectionTiles));
  ASSERT_GE(tiles.count(), 2);
  const size_t section = size_t(v.section(kSectionTiles).data - key.data());
  TileHeader first, second;
  const uint8_t *first_data, *second_data;
  ASSERT_TRUE(tiles.Next(&first, &first_data));
  const size_t second_header = section + tiles.offset();
  ASSERT_TRUE(tiles.Next(&second, &second_data));
  const ScreenRect second_rect = {second.x, second.y, second.x + second.width,
                                  second.y + second.height};

  std::vector<uint8_t> damaged = key;
  damaged[size_t(second_data - key.data()) + 2] ^= 0xFF;
  std::vector<uint8_t> overlapping = key;
  StoreU16(overlapping.data() + second_header + 2,
           uint16_t(std::min(first.x + 1, 160 - second.width)));
  StoreU16(overlapping.data() + second_header + 4,
           uint16_t(std::min(first.y + 1, 96 - second.height)));
  const struct {
    const char* name;
    const std::vector<uint8_t>& packet;
  } variants[] = {{"as sent", key}, {"second tile damaged", damaged},
                  {"second tile over the first", overlapping}};
  for (const auto& variant : variants) {
    for (Delivery how : {Delivery::kWhole, Delivery::kPieces}) {
      SCOPED_TRACE(testing::Message() << variant.name << ", delivery " << int(how));
      PixelPicture expected;
      PaintKeyFrame(variant.packet, &expected);
      Viewer fresh, seen;
      ASSERT_TRUE(fresh.Deliver(variant.packet, how));
      ASSERT_TRUE(seen.Deliver(before, how));
      ASSERT_TRUE(seen.Deliver(variant.packet, how));
      EXPECT_EQ(FirstDifference(seen.display.composition(), expected, 32), "");
      EXPECT_EQ(FirstDifference(fresh.display.composition(), expected, 32), "");
      EXPECT_EQ(FirstDifference(seen.display.display(), fresh.display.display(), 32), "");
      // Pieces show only their bands, and the moved tile has left its band.
      if (how == Delivery::kWhole) EXPECT_EQ(DisplayDifference(seen.display), "");
      if (&variant.packet == &damaged)
        EXPECT_TRUE(BoxIs(seen.display.composition(), second_rect, 0)) << "left out: black";
      if (&variant.packet == &key)
        EXPECT_EQ(FirstDifference(seen.display.composition(), scene.reference(), 32), "");
    }
  }
}

TEST(FrameDecodingTest, KeyFrameOfALaterVersionStopsEverythingUntilTheNextKeyFrame) {
  ScenePresenter scene(160, 96, 32);
  scene.windows() = Desktop();
  Viewer viewer;
  ASSERT_TRUE(scene.Capture());
  std::vector<uint8_t> later = scene.packet_bytes();
  StoreU16(later.data() + hdr::kVersion, 2);
  // Shown first as it was sent, so that the later version's frame starts on a picture.
  ASSERT_TRUE(viewer.Apply(scene.packet_bytes()));
  ASSERT_NE(viewer.display.composition().row(50)[50], 0u);
  ASSERT_TRUE(viewer.Apply(later));
  EXPECT_TRUE(BoxIs(viewer.display.display(), {0, 0, 160, 96}, 0)) << "nor shown";
  EXPECT_EQ(viewer.decoder.version(), 2);
  ASSERT_TRUE(viewer.display.has_frame());
  EXPECT_EQ(viewer.display.composition().row(50)[50], 0u) << "its tiles are not applied";
  ++scene.windows()[2].version;
  ASSERT_TRUE(scene.Capture());
  ASSERT_TRUE(viewer.Receive(scene, Delivery::kWhole));
  EXPECT_EQ(viewer.display.composition().row(50)[50], 0u) << "nor those of later packets";
  ASSERT_TRUE(scene.Capture(true));
  ASSERT_TRUE(viewer.Receive(scene, Delivery::kWhole));
  EXPECT_EQ(viewer.decoder.version(), 1);
  EXPECT_EQ(FirstDifference(viewer.display.composition(), scene.reference(), 32), "");
}

// A packet of a later version as that version might frame it: a header of
// `header_length` bytes holding the fields every version keeps in their places (in the
// chosen byte order), then `junk` bytes that this version cannot read.
std::vector<uint8_t> LaterVersionPacket(bool key, bool host_order, uint8_t header_length,
                                        uint8_t section_mask, uint16_t width, uint16_t height,
                                        size_t junk) {
  std::vector<uint8_t> p(size_t(std::max<uint8_t>(header_length, kKeyHeaderLength)) + junk, 0xA5);
  const auto put16 = [&](size_t at, uint16_t v) { StoreU16(&p[at], host_order ? v : ByteSwap16(v)); };
  const auto put32 = [&](size_t at, uint32_t v) { StoreU32(&p[at], host_order ? v : ByteSwap32(v)); };
  p[hdr::kHeaderLength] = header_length;
  put32(hdr::kFrameSeq, 900);
  put32(hdr::kPresentTime, 5000);
  p[hdr::kFlags] = uint8_t((key ? kFlagKeyFrame : 0) | (host_order ? kFlagHostOrder : 0));
  p[hdr::kSectionMask] = section_mask;
  if (key) {
    put16(hdr::kVersion, 2);
    put32(hdr::kAppShare, 0);
    put16(hdr::kScreenWidth, width);
    put16(hdr::kScreenHeight, height);
  }
  p.resize(size_t(header_length) + junk);
  return p;
}

// However a later version frames its packets past the fields every version keeps, its key
// frame starts a frame of its size that stays black, and nothing of it or of the packets
// after it is applied until a key frame of this version.
TEST(FrameDecodingTest, KeyFrameOfALaterVersionIsTakenWhateverItsFraming) {
  struct Case {
    const char* what;
    bool host_order;
    uint8_t header_length;
    uint8_t section_mask;
    size_t junk;
    uint16_t width, height;
  };
  const Case cases[] = {
      {"a longer header", true, 40, kSectionTiles, 0, 120, 80},
      {"unknown section bits", true, 21, 0xC8, 30, 120, 80},
      {"the other byte order", false, 21, kSectionTiles, 30, 160, 96},
      {"sections named but not carried", true, 21, kAllSections, 0, 160, 96},
  };
  // Each case in a function of its own, so that a failed assertion ends only that case.
  const auto check = [](const Case& c) {
    SCOPED_TRACE(c.what);
    ScenePresenter scene(160, 96, 32);
    scene.windows() = Desktop();
    Viewer viewer;
    ASSERT_TRUE(scene.Capture());
    ASSERT_TRUE(viewer.Receive(scene, Delivery::kWhole));
    ASSERT_NE(viewer.display.composition().row(50)[50], 0u);

    ASSERT_TRUE(viewer.Apply(LaterVersionPacket(true, c.host_order, c.header_length,
                                                c.section_mask, c.width, c.height, c.junk)));
    EXPECT_EQ(viewer.display.key_frames(), 2);
    EXPECT_EQ(viewer.decoder.version(), 2);
    ASSERT_TRUE(viewer.display.has_frame());
    EXPECT_EQ(viewer.display.composition().width(), c.width);
    EXPECT_EQ(viewer.display.composition().height(), c.height);
    EXPECT_TRUE(BoxIs(viewer.display.composition(), {0, 0, c.width, c.height}, 0));
    EXPECT_TRUE(BoxIs(viewer.display.display(), {0, 0, c.width, c.height}, 0));

    // Difference frames after it, its own framing or this version's, are passed over.
    EXPECT_TRUE(viewer.Apply(LaterVersionPacket(false, c.host_order, c.header_length,
                                                c.section_mask, 0, 0, c.junk)));
    ++scene.windows()[2].version;
    ASSERT_TRUE(scene.Capture());
    EXPECT_TRUE(viewer.Receive(scene, Delivery::kWhole));
    EXPECT_TRUE(BoxIs(viewer.display.composition(), {0, 0, c.width, c.height}, 0));
    EXPECT_EQ(viewer.display.key_frames(), 2);

    ASSERT_TRUE(scene.Capture(true));
    ASSERT_TRUE(viewer.Receive(scene, Delivery::kWhole));
    EXPECT_EQ(viewer.decoder.version(), 1);
    EXPECT_EQ(FirstDifference(viewer.display.composition(), scene.reference(), 32), "");
  };
  for (const Case& c : cases) check(c);
}

// What a key frame needs of its header, a later version's too, must lie within the packet
// and within its header length: a key frame without it is dropped and changes nothing.
TEST(FrameDecodingTest, LaterVersionKeyFrameWithoutItsFieldsIsDropped) {
  ScenePresenter scene(160, 96, 32);
  scene.windows() = Desktop();
  Viewer viewer;
  ASSERT_TRUE(scene.Capture());
  ASSERT_TRUE(viewer.Receive(scene, Delivery::kWhole));
  std::vector<uint8_t> cut = LaterVersionPacket(true, true, 21, 0, 120, 80, 0);
  cut.pop_back();
  std::vector<uint8_t> overlong = LaterVersionPacket(true, false, 40, 0, 120, 80, 0);
  overlong.pop_back();
  const struct {
    const char* what;
    std::vector<uint8_t> packet;
  } cases[] = {
      {"cut inside the screen height", cut},
      {"header short of the screen size", LaterVersionPacket(true, true, 19, 0, 120, 80, 10)},
      {"header longer than the packet", overlong},
  };
  for (const auto& c : cases) {
    EXPECT_FALSE(viewer.Apply(c.packet)) << c.what;
    EXPECT_EQ(viewer.display.key_frames(), 1) << c.what;
    EXPECT_EQ(viewer.decoder.version(), 1) << c.what;
  }
  EXPECT_EQ(FirstDifference(viewer.display.composition(), scene.reference(), 32), "");
}

TEST(FrameDecodingTest, EveryCheckedInSeedIsASessionThatApplies) {
  DIR* dir = opendir(ATTENDEE_SEEDS_DIR);
  ASSERT_NE(dir, nullptr);
  int sessions = 0;
  while (dirent* entry = readdir(dir)) {
    if (entry->d_name[0] == '.') continue;
    SCOPED_TRACE(entry->d_name);
    std::ifstream file(std::string(ATTENDEE_SEEDS_DIR) + "/" + entry->d_name, std::ios::binary);
    const std::vector<uint8_t> session((std::istreambuf_iterator<char>(file)),
                                       std::istreambuf_iterator<char>());
    ASSERT_FALSE(session.empty());
    Viewer viewer;
    viewer.display.set_controls_presenter(session[0] & panecast_test::kSessionControlsPresenter);
    viewer.display.set_draw_all_once(session[0] & panecast_test::kSessionDrawAllOnce);
    int packets = 0;
    panecast_test::ForEachSessionPacket(session.data(), session.size(),
                                        [&](const uint8_t* p, size_t n) {
                                          EXPECT_TRUE(viewer.Apply(std::vector<uint8_t>(p, p + n)))
                                              << "packet " << packets;
                                          ++packets;
                                        });
    EXPECT_GE(packets, 2);
    EXPECT_TRUE(viewer.display.has_frame());
    ++sessions;
  }
  closedir(dir);
  EXPECT_GE(sessions, 4);
}

}  // namespace
}  // namespace panecast
