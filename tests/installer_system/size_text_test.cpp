/*
 * Checks that format_size prints one decimal in KB, MB or GB, changing unit only when the count
 * reaches the next power of 1024. So 1048575 bytes reads as 1024.0KB.
 */
#include "system/size_text.h"

#include <gtest/gtest.h>

#include <string>

namespace installer {
namespace {

struct SizeCase {
  uint64_t bytes;
  const char* text;
};

class FormatSizeTest : public ::testing::TestWithParam<SizeCase> {};

TEST_P(FormatSizeTest, PicksUnitByThreshold) {
  char out[kSizeTextBytes];
  format_size(out, GetParam().bytes);
  EXPECT_STREQ(out, GetParam().text);
}

INSTANTIATE_TEST_SUITE_P(
    Thresholds, FormatSizeTest,
    ::testing::Values(SizeCase{0, "0.0KB"}, SizeCase{1023, "0.0KB"}, SizeCase{1024, "1.0KB"},
                      SizeCase{1048575, "1024.0KB"}, SizeCase{1048576, "1.0MB"},
                      SizeCase{1073741823, "1024.0MB"}, SizeCase{1073741824, "1.0GB"},
                      SizeCase{0x100000000ull, "4.0GB"},  // past 32 bits
                      SizeCase{5ull << 40, "5120.0GB"}));

TEST(FormatSize, LargestCountFitsTheText) {
  char out[kSizeTextBytes];
  // 2^64 − 1 bytes is just under 2^34 GB, which rounds up to 17179869184.0. The text buffer must
  // hold those 15 characters and the terminator.
  format_size(out, ~uint64_t(0));
  EXPECT_EQ(std::string(out), "17179869184.0GB");
}

}  // namespace
}  // namespace installer
