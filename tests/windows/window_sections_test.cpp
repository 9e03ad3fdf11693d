// The window-list and window-cache sections: which windows get region records, and the
// attendee's rebuild of the presenter's list from what it receives.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "packet/byte_io.h"
#include "packet/packet_reader.h"
#include "packet/packet_writer.h"
#include "windows/window_sections.h"

namespace panecast {
namespace {

// Win describes one window for Fill. process_match and show_state default to 0 and 1, so most desk
// entries give only geometry and shape.
struct Win {
  uint32_t id;
  int32_t left, top, width, height;
  std::vector<ScreenRect> shape;
  uint32_t process_match = 0;
  uint8_t show_state = 1;
};

// Fill clears the list to `foreground` and then appends in vector order. ASSERT_TRUE in a void
// helper only returns from Fill, so a failed append stops the filling while the test goes on.
void Fill(WindowList* list, uint32_t foreground, const std::vector<Win>& wins) {
  list->Clear(foreground);
  for (const Win& w : wins) {
    WindowRecord r;
    r.window_id = w.id;
    r.process_match = w.process_match;
    r.show_state = w.show_state;
    r.left = w.left;
    r.top = w.top;
    r.width = w.width;
    r.height = w.height;
    ASSERT_TRUE(list->Append(r, w.shape.data(), uint32_t(w.shape.size())));
  }
}

// A non-key packet holding only the window-list section of `current`.
class SectionFixture : public ::testing::Test {
 protected:
  // With `previous` null, every window gets a region record, as in a key frame. With a previous
  // list, only changed windows get one.
  SectionSpan Write(const WindowList& current, const WindowList* previous) {
    PacketWriter writer(buffer_);
    writer.Begin(1, 0, nullptr);
    sections_.WriteWindowList(current, previous, writer);
    EXPECT_TRUE(writer.Finish());
    EXPECT_TRUE(ParsePacket(writer.data(), writer.size(), &view_));
    return view_.section(kSectionWindowList);
  }
  // NextRegion returning false ends the walk either at the end or on bad data. The ok() check
  // tells those two apart.
  std::vector<uint32_t> RegionIds(const SectionSpan& s) {
    std::vector<uint32_t> ids;
    WindowListReader reader(s);
    RegionRecordFields r;
    while (reader.NextRegion(&r)) ids.push_back(r.window);
    EXPECT_TRUE(reader.ok());
    return ids;
  }

  GrowableBuffer buffer_;
  PacketView view_;
  WindowSectionWriter sections_;
  WindowSectionReader reader_;
};

// The second rectangle is one pixel wider on each side, spanning 99 to 301 and 102 to 250, which
// matches window 22's placement below.
const std::vector<ScreenRect> kRounded = {{100, 100, 300, 102}, {99, 102, 301, 250}};

// The entries cover a plain window, a shaped window with process_match set, a window at a negative
// offset, and a minimised window (show_state 2) at -32000.
const std::vector<Win> kDesk = {
    {11, 100, 100, 201, 150, {}},
    {22, 99, 100, 202, 150, kRounded, 0xFFFFFFFF},
    {33, -8, -8, 1040, 776, {}},
    {44, -32000, -32000, 160, 31, {}, 0, 2},
};

TEST_F(SectionFixture, RegionRecordsGoToWindowsTheAttendeesCannotKnow) {
  struct Case {
    const char* name;
    bool key_frame;
    std::vector<Win> now;
    uint32_t foreground;
    std::vector<uint32_t> region_ids;
  };
  // `raised` reorders the same windows, with 33 first.
  std::vector<Win> moved = kDesk, raised = {kDesk[2], kDesk[0], kDesk[1], kDesk[3]},
                   grown = kDesk, reshaped = kDesk, opened = kDesk;
  moved[0].left += 30;
  grown[2].height += 1;
  reshaped[1].shape[0].left += 1;
  opened.insert(opened.begin(), Win{55, 0, 0, 10, 10, {}});
  // Region records go only to windows whose position, size or shape differs from the previous
  // list, or that are missing from it. A pure reorder sends none, while a key frame sends all
  // four.
  const Case cases[] = {
      {"key frame", true, kDesk, 11, {11, 22, 33, 44}},
      {"one window moved", false, moved, 11, {11}},
      {"Z order only", false, raised, 33, {}},
      {"height changed", false, grown, 11, {33}},
      {"shape changed, same count", false, reshaped, 11, {22}},
      {"window opened", false, opened, 55, {55}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WindowList previous, current, rebuilt;
    Fill(&previous, 11, kDesk);
    Fill(&current, c.foreground, c.now);
    SectionSpan s = Write(current, c.key_frame ? nullptr : &previous);
    ASSERT_TRUE(s);
    WindowListReader reader(s);
    ASSERT_TRUE(reader.ok());
    EXPECT_EQ(reader.foreground(), c.foreground);
    // Every window gets an entry whether or not it gets a region record.
    EXPECT_EQ(reader.window_count(), c.now.size());
    EXPECT_EQ(RegionIds(s), c.region_ids);
    // Length trace: a 13-byte header plus 13 bytes per entry, then 10 bytes plus 8 per rectangle
    // for each region record. For the key frame this is 13 + 52 + 10 + 26 + 10 + 10 = 121.
    size_t expected_length = 13 + 13 * c.now.size();
    for (uint32_t id : c.region_ids)
      for (const Win& w : c.now)
        if (w.id == id) expected_length += 10 + 8 * w.shape.size();
    EXPECT_EQ(s.length, expected_length);

    // The attendee, holding the previous list (none after a key frame), ends up with the
    // presenter's list byte for byte.
    ASSERT_TRUE(reader_.Rebuild(s, c.key_frame ? nullptr : &previous, &rebuilt));
    ASSERT_EQ(rebuilt.size(), current.size());
    EXPECT_EQ(0, memcmp(rebuilt.data(), current.data(), current.size()));
  }
}

// Negative values such as -8 and -32000 survive the 16-bit fields as signed numbers. process_match
// arrives only as true or false.
TEST_F(SectionFixture, EntriesAndRegionRecordsCarryTheFieldsIn16Bits) {
  WindowList current;
  Fill(&current, 22, kDesk);
  SectionSpan s = Write(current, nullptr);
  WindowListReader reader(s);
  WindowEntryFields e;
  std::vector<WindowEntryFields> entries;
  while (reader.NextEntry(&e)) entries.push_back(e);
  ASSERT_EQ(entries.size(), 4u);
  EXPECT_FALSE(entries[0].process_match);
  EXPECT_TRUE(entries[1].process_match);
  EXPECT_EQ(entries[2].left, -8);
  EXPECT_EQ(entries[3].show_state, 2);
  EXPECT_EQ(entries[3].top, -32000);
  RegionRecordFields r;
  ASSERT_TRUE(reader.NextRegion(&r));
  // Region records follow entry order, so the first one is window 11's.
  EXPECT_EQ(r.rect_count, 0);  // rectangular: 10 bytes, no rectangles
  ASSERT_TRUE(reader.NextRegion(&r));
  EXPECT_EQ(r.width, 202);
  EXPECT_EQ(r.height, 150);
  ASSERT_EQ(r.rect_count, 2);
  ShapeRect q = ShapeRectAt(r.rects, 1);
  EXPECT_EQ(q.left, 99);
  EXPECT_EQ(q.bottom, 250);
}

TEST_F(SectionFixture, WindowWithNoKnownSizeIsKeptEmptyUntilItsRegionRecordComes) {
  // A difference packet whose key frame was lost: window 33 has no region record and the
  // attendee never saw it.
  WindowList presenter_previous, current, attendee_previous, rebuilt;
  Fill(&presenter_previous, 11, {kDesk[0], kDesk[2]});
  Fill(&current, 11, {kDesk[0], kDesk[2]});
  current.Clear(11);
  Fill(&current, 11, {{11, 130, 100, 201, 150, {}}, kDesk[2]});
  // The attendee's previous list lacks window 33, so Rebuild has no size or shape to fall back on
  // for it.
  Fill(&attendee_previous, 11, {kDesk[0]});
  SectionSpan s = Write(current, &presenter_previous);
  ASSERT_EQ(RegionIds(s), std::vector<uint32_t>{11});
  ASSERT_TRUE(reader_.Rebuild(s, &attendee_previous, &rebuilt));
  ASSERT_EQ(rebuilt.count(), 2u);
  WindowRecord r;
  ASSERT_TRUE(rebuilt.Find(33, &r));
  // Entries carry the position, so left survives. Size comes only from a region record or the
  // previous list, so it is 0 here.
  EXPECT_EQ(r.left, -8);
  EXPECT_EQ(r.width, 0);
  EXPECT_EQ(r.height, 0);
  EXPECT_EQ(r.shape_count, 0u);
  // A window of size 0 contains no point.
  EXPECT_EQ(WindowAt(500, 500, rebuilt), 0u);  // covers nothing
  ASSERT_TRUE(rebuilt.Find(11, &r));
  EXPECT_EQ(r.left, 130);
  EXPECT_EQ(r.width, 201);
}

TEST_F(SectionFixture, MalformedSectionsAreRefusedOrCutAtTheBadRecord) {
  WindowList current, previous, rebuilt;
  Fill(&current, 11, kDesk);
  Fill(&previous, 11, kDesk);
  previous.Clear(11);
  // The previous list holds only window 22, with a different size and one rectangle, so any
  // fallback to it shows in the checks.
  Fill(&previous, 11, {{22, 1, 2, 3, 4, {{1, 2, 3, 4}}}});
  SectionSpan whole = Write(current, nullptr);
  // The bytes are copied so the corruptions below change a private copy rather than the parsed
  // packet.
  std::vector<uint8_t> bytes(whole.data, whole.data + whole.length);

  // Entries that reach past the section: refused, the list stays as it was.
  Fill(&rebuilt, 99, {{7, 0, 0, 1, 1, {}}});
  std::vector<uint8_t> before(rebuilt.data(), rebuilt.data() + rebuilt.size());
  // The cuts land inside the header, one byte short of the 13-byte header, and one byte short of
  // the last entry.
  for (size_t cut : {size_t(5), size_t(12), size_t(13 + 13 * 4 - 1)}) {
    EXPECT_FALSE(reader_.Rebuild(SectionSpan{bytes.data(), cut}, &previous, &rebuilt)) << cut;
    EXPECT_EQ(std::vector<uint8_t>(rebuilt.data(), rebuilt.data() + rebuilt.size()), before);
  }
  // A window count larger than the section holds.
  std::vector<uint8_t> inflated = bytes;
  // Offset 9 holds the 16-bit window count. 60000 entries would need 780000 bytes, far more than
  // the section has.
  StoreU16(inflated.data() + 9, 60000);
  EXPECT_FALSE(reader_.Rebuild(SectionSpan{inflated.data(), inflated.size()}, &previous, &rebuilt));

  // Cut inside the second region record (window 22's rectangles): window 11 keeps its
  // record, window 22 falls back to the previous list, 33 and 44 to size 0.
  const size_t cut = 13 + 13 * 4 + 10 + 10 + 8;
  ASSERT_TRUE(reader_.Rebuild(SectionSpan{bytes.data(), cut}, &previous, &rebuilt));
  ASSERT_EQ(rebuilt.count(), 4u);
  WindowRecord r;
  ASSERT_TRUE(rebuilt.Find(11, &r));
  EXPECT_EQ(r.width, 201);
  ASSERT_TRUE(rebuilt.Find(22, &r));
  EXPECT_EQ(r.width, 3);
  ASSERT_EQ(r.shape_count, 1u);
  EXPECT_EQ(r.ShapeRectAt(0).right, 3);
  ASSERT_TRUE(rebuilt.Find(44, &r));
  EXPECT_EQ(r.width, 0);

  // A region count claiming more records than there are: the records present are used.
  std::vector<uint8_t> more = bytes;
  // Offset 11 holds the region count. Reading stops at the section's end, and Rebuild still
  // succeeds with the four records present.
  StoreU16(more.data() + 11, 9);
  ASSERT_TRUE(reader_.Rebuild(SectionSpan{more.data(), more.size()}, nullptr, &rebuilt));
  EXPECT_EQ(0, memcmp(rebuilt.data(), current.data(), current.size()));
}

TEST_F(SectionFixture, CacheSectionCarriesActionsOfTheListedWindows) {
  WindowList presenter, attendee;
  Fill(&presenter, 11, kDesk);
  WindowRecord r;
  ASSERT_TRUE(presenter.Find(22, &r));
  presenter.SetCacheAction(r, 2);
  ASSERT_TRUE(presenter.Find(44, &r));
  presenter.SetCacheAction(r, 1);

  PacketWriter writer(buffer_);
  writer.Begin(1, 0, nullptr);
  sections_.WriteWindowCache(presenter, writer);
  ASSERT_TRUE(writer.Finish());
  ASSERT_TRUE(ParsePacket(writer.data(), writer.size(), &view_));
  SectionSpan s = view_.section(kSectionWindowCache);
  ASSERT_TRUE(s);
  // Seven header bytes plus 5 bytes for each window with a non-zero action, which here means
  // windows 22 and 44.
  EXPECT_EQ(s.length, 7u + 2 * 5);

  // The attendee's list holds stale actions and window 22 twice.
  std::vector<Win> doubled = kDesk;
  // The duplicate copy of window 22 goes last.
  doubled.push_back(kDesk[1]);
  Fill(&attendee, 11, doubled);
  ASSERT_TRUE(attendee.Find(11, &r));
  attendee.SetCacheAction(r, 1);
  ASSERT_TRUE(reader_.ApplyCacheSection(s, &attendee));
  std::vector<uint8_t> actions;
  for (const WindowRecord& a : attendee) actions.push_back(a.cache_action);
  // Trace: window 11's stale 1 is cleared, both copies of window 22 get 2, and window 44 gets 1.
  EXPECT_EQ(actions, (std::vector<uint8_t>{0, 2, 0, 1, 2}));

  // An unknown action is ignored; a truncated section clears every action.
  std::vector<uint8_t> bytes(s.data, s.data + s.length);
  // Byte 11 is the action byte of the first 5-byte entry, window 22's. Its copies drop to 0 while
  // window 44 keeps 1, so actions are cleared before the section is applied.
  bytes[7 + 4] = 9;
  ASSERT_TRUE(reader_.ApplyCacheSection(SectionSpan{bytes.data(), bytes.size()}, &attendee));
  actions.clear();
  for (const WindowRecord& a : attendee) actions.push_back(a.cache_action);
  EXPECT_EQ(actions, (std::vector<uint8_t>{0, 0, 0, 1, 0}));
  // One byte short: the call fails and every action is left at 0.
  EXPECT_FALSE(reader_.ApplyCacheSection(SectionSpan{bytes.data(), bytes.size() - 1}, &attendee));
  for (const WindowRecord& a : attendee) EXPECT_EQ(a.cache_action, 0);

  // No window with an action: no section at all.
  presenter.ClearCacheActions();
  writer.Begin(2, 0, nullptr);
  sections_.WriteWindowCache(presenter, writer);
  // With no actions nothing is written, so Finish reports false and the section mask stays empty.
  EXPECT_FALSE(writer.Finish());
  EXPECT_EQ(writer.section_mask(), 0);
}

}  // namespace
}  // namespace panecast
