// Once the decoder has taken a key frame and a round of difference frames, further
// difference frames of the same kind (windows moving, content changing, the cursor
// moving) allocate nothing; and however many or large the windows a list names, the
// window cache stays within its budget. Counted through the sanitizer allocator's hooks,
// which see every malloc, zlib's included.
#include <gtest/gtest.h>

#include <sanitizer/allocator_interface.h>

#include <atomic>
#include <vector>

#include "attendee/desktop_decoder.h"
#include "memory_display.h"
#include "scene_presenter.h"

namespace panecast {
namespace {

using panecast_test::MemoryDisplay;
using panecast_test::SceneWindow;
using panecast_test::ScenePresenter;
using panecast_test::WindowStyle;

std::atomic<bool> counting{false};
std::atomic<long> allocations{0};
// Bytes held now and at most, counted from the start of the counting.
std::atomic<long long> held_bytes{0}, peak_held_bytes{0};
void CountMalloc(const volatile void*, size_t size) {
  if (!counting) return;
  ++allocations;
  const long long held = held_bytes += (long long)size;
  if (held > peak_held_bytes) peak_held_bytes = held;
}
void CountFree(const volatile void* p) {
  if (counting) held_bytes -= (long long)__sanitizer_get_allocated_size(const_cast<const void*>(p));
}

// The hooks go in once: the allocator has room for only a few, never takes them out, and
// calls every one of them.
bool HooksInstalled() {
  static const bool installed = __sanitizer_install_malloc_and_free_hooks(CountMalloc, CountFree);
  return installed;
}

// Allocations made while `apply` runs.
template <typename Fn>
long AllocationsDuring(Fn&& apply) {
  EXPECT_TRUE(HooksInstalled());
  allocations = 0;
  held_bytes = 0;
  peak_held_bytes = 0;
  counting = true;
  apply();
  counting = false;
  return allocations;
}

TEST(DecodingSteadyState, DifferenceFramesAfterTheFirstRoundAllocateNothing) {
  for (int depth : {8, 16, 32}) {
    SCOPED_TRACE(depth);
    ScenePresenter scene(640, 400, depth);
    scene.windows() = {SceneWindow{0xA1, {40, 40, 300, 240}, 3},
                       SceneWindow{0xB2, {200, 120, 560, 380}, 5, WindowStyle::kText},
                       SceneWindow{0xC3, {0, 0, 640, 400}, 7}};
    scene.set_foreground(0xB2);
    scene.set_cursor(5, 100, 100, true);
    // One round: a window dragged and back, another's content changing, the cursor moving.
    const auto round = [&](std::vector<std::vector<uint8_t>>* packets) {
      const ScreenRect places[] = {{90, 60, 350, 260}, {40, 40, 300, 240}};
      for (int i = 0; i < 2; ++i) {
        scene.windows()[0].rect = places[i];
        ++scene.windows()[1].version;
        scene.set_cursor(5, 100 + 200 * i, 100 + 50 * i, true);
        scene.advance_ticks(500);
        ASSERT_TRUE(scene.Capture());
        packets->push_back(scene.packet_bytes());
      }
    };
    std::vector<std::vector<uint8_t>> warm_up, steady;
    ASSERT_TRUE(scene.Capture());
    warm_up.push_back(scene.packet_bytes());
    round(&warm_up);
    for (int i = 0; i < 5; ++i) round(&steady);

    MemoryDisplay display;
    DesktopDecoder decoder;
    for (std::vector<uint8_t>& p : warm_up)
      ASSERT_TRUE(decoder.Apply(display, p.data(), uint32_t(p.size())));
    int applied = 0;
    const long counted = AllocationsDuring([&] {
      for (std::vector<uint8_t>& p : steady)
        applied += decoder.Apply(display, p.data(), uint32_t(p.size()));
    });
    EXPECT_EQ(applied, int(steady.size()));
    EXPECT_EQ(counted, 0);
    EXPECT_EQ(panecast_test::FirstDifference(display.composition(), scene.reference(), depth), "");

    // The hooks do see the decoder's allocations: a key frame makes new surfaces.
    ASSERT_TRUE(scene.Capture(true));
    std::vector<uint8_t> key = scene.packet_bytes();
    EXPECT_GT(AllocationsDuring([&] { decoder.Apply(display, key.data(), uint32_t(key.size())); }),
              0);
  }
}

TEST(DecodingSteadyState, WindowCacheStaysWithinItsBudgetForAnyWindowList) {
  // The cache holds at most 16 screens' worth of pixels of 4 bytes.
  const int kWidth = 320, kHeight = 200;
  const size_t budget_bytes = size_t(16) * kWidth * kHeight * 4;
  struct Case {
    const char* name;
    int count, width, height;
  };
  const Case cases[] = {
      {"many windows the size of the screen", 120, 320, 200},
      {"a few windows far larger than any screen", 6, 16000, 16000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScenePresenter scene(kWidth, kHeight, 32);
    for (int i = 0; i < c.count; ++i)
      scene.windows().push_back(SceneWindow(0x1000 + uint32_t(i),
                                            {i - 8, i % 50 - 8, i - 8 + c.width,
                                             i % 50 - 8 + c.height},
                                            uint8_t(1 + i % 200)));
    std::vector<std::vector<uint8_t>> packets;
    ASSERT_TRUE(scene.Capture());
    packets.push_back(scene.packet_bytes());
    for (int i = 0; i < 3; ++i) {
      ++scene.windows()[size_t(i)].version;
      scene.windows()[size_t(i)].rect.left += 4;
      scene.advance_ticks(3000);
      ASSERT_TRUE(scene.Capture());
      packets.push_back(scene.packet_bytes());
    }
    MemoryDisplay display;
    DesktopDecoder decoder;
    int applied = 0;
    AllocationsDuring([&] {
      for (std::vector<uint8_t>& p : packets)
        applied += decoder.Apply(display, p.data(), uint32_t(p.size()));
    });
    EXPECT_EQ(applied, int(packets.size()));
    // The surfaces, the decode buffer, the lists and the regions come on top of the cache.
    EXPECT_LT(peak_held_bytes.load(), (long long)(budget_bytes + (size_t(2) << 20)));
    EXPECT_EQ(panecast_test::FirstDifference(display.composition(), scene.reference(), 32), "");
  }
}

}  // namespace
}  // namespace panecast
