// Texts the wizard composes itself: product-filled patterns and the ready summary.
#include <gtest/gtest.h>

#include <cstring>

#include "engine/install_settings.h"
#include "wizard/product_text.h"
#include "wizard/ready_summary.h"

namespace installer {
namespace {

// Each slot takes the next value in order; the test covers two slots, a value that itself holds
// "%s", and a pattern with no slot at all.
TEST(FillProductText, FillsBothSlotsAndTakesValuesAsText) {
  char out[64];
  ASSERT_TRUE(fill_product_text(out, sizeof out, "setup %s %s now", "Meeting", "3.0"));
  EXPECT_STREQ(out, "setup Meeting 3.0 now");
  // A product name holding "%s" is not a pattern: the version still goes to the second slot.
  ASSERT_TRUE(fill_product_text(out, sizeof out, "[%s|%s]", "a%sb", "v1"));
  EXPECT_STREQ(out, "[a%sb|v1]");
  ASSERT_TRUE(fill_product_text(out, sizeof out, "no slot", "x", "y"));
  EXPECT_STREQ(out, "no slot");
}

TEST(FillProductText, RefusesWhatDoesNotFit) {
  char out[12];
  // "Meeting 3.0.1" needs 13 bytes plus the terminator, so it does not fit 12. The function
  // returns false and leaves an empty string, not a cut-off one.
  EXPECT_FALSE(fill_product_text(out, sizeof out, "%s %s", "Meeting", "3.0.1"));
  EXPECT_STREQ(out, "");
  EXPECT_TRUE(fill_product_text(out, sizeof out, "%s %s", "Meeting", "3.0"));  // 11 bytes
}

// In order: the folder label, the menu folder label, the tasks label, and the texts for the start
// menu, desktop and quick launch icons, as the expected strings show.
const ReadySummaryTexts kTexts = {"DIR:", "|MENU:", "|TASKS:", "start;", "desk;", "quick;"};

struct SummaryCase {
  bool menu, start, desktop, quick;
  const char* expected;
};

// Each section appears only for what was chosen. The tasks label comes only with at least one
// icon, so the menu-only case ends at "Tools" and the empty case at the folder.
TEST(ComposeReadySummary, ListsOnlyWhatWasChosen) {
  const SummaryCase cases[] = {
      {true, true, true, true, "DIR:C:\\P|MENU:Tools|TASKS:start;desk;quick;"},
      {false, false, true, false, "DIR:C:\\P|TASKS:desk;"},
      {true, false, false, false, "DIR:C:\\P|MENU:Tools"},
      {false, false, false, false, "DIR:C:\\P"},
  };
  for (const SummaryCase& c : cases) {
    InstallSettings settings;
    std::strcpy(settings.install_dir, "C:\\P");
    std::strcpy(settings.menu_folder, "Tools");
    settings.want_menu_folder = c.menu;
    settings.want_start_menu_icon = c.start;
    settings.want_desktop_icon = c.desktop;
    settings.want_quick_launch_icon = c.quick;
    char out[kReadySummaryBytes];
    ASSERT_TRUE(compose_ready_summary(out, sizeof out, kTexts, settings));
    EXPECT_STREQ(out, c.expected);
  }
}

// Both fields are filled to their largest size less the terminator, with menu folder and start
// icon on, so kReadySummaryBytes must hold this longest summary; the 100-byte buffer is refused
// and left empty.
TEST(ComposeReadySummary, FullFieldsFitAndOverflowIsRefused) {
  InstallSettings settings;
  std::memset(settings.install_dir, 'p', kPathBytes - 1);
  std::memset(settings.menu_folder, 'm', kHeaderTextBytes - 1);
  settings.want_menu_folder = settings.want_start_menu_icon = true;
  char out[kReadySummaryBytes];
  EXPECT_TRUE(compose_ready_summary(out, sizeof out, kTexts, settings));
  char small[100];
  EXPECT_FALSE(compose_ready_summary(small, sizeof small, kTexts, settings));
  EXPECT_STREQ(small, "");
}

}  // namespace
}  // namespace installer
