// Once the decoder has taken a key frame and a round of difference frames, further
// difference frames of the same kind (windows moving, content changing, the cursor
// moving) allocate nothing: counted through the sanitizer allocator's hooks, which see
// every malloc, zlib's included.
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
void CountMalloc(const volatile void*, size_t) {
  if (counting) ++allocations;
}
void IgnoreFree(const volatile void*) {}

// Allocations made while `apply` runs. The hooks go in once: the allocator has room for
// only a few and never takes them out.
template <typename Fn>
long AllocationsDuring(Fn&& apply) {
  static const bool installed = __sanitizer_install_malloc_and_free_hooks(CountMalloc, IgnoreFree);
  EXPECT_TRUE(installed);
  allocations = 0;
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

}  // namespace
}  // namespace panecast
