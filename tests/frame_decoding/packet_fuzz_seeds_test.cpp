// The checked-in seeds of the packet, window-list and piece fuzzers (written by
// packet_fuzz_seeds) are still what they were made to be: a change of the packet format
// that leaves them behind fails here, instead of quietly starting the fuzzers from bytes
// the readers refuse at their first field.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "packet/byte_io.h"
#include "packet/packet_reader.h"
#include "presenter/packet_pieces.h"
#include "windows/window_sections.h"

namespace panecast {
namespace {

struct SeedFile {
  std::string name;
  std::vector<uint8_t> bytes;
};

std::vector<SeedFile> Seeds(const char* target) {
  std::vector<SeedFile> seeds;
  for (const auto& entry :
       std::filesystem::directory_iterator(std::string(FUZZ_SEEDS_DIR) + "/" + target)) {
    std::ifstream file(entry.path(), std::ios::binary);
    seeds.push_back({entry.path().filename().string(),
                     std::vector<uint8_t>((std::istreambuf_iterator<char>(file)),
                                          std::istreambuf_iterator<char>())});
  }
  return seeds;
}

TEST(PacketFuzzSeedsTest, PacketSeedsAreWholePackets) {
  const std::vector<SeedFile> seeds = Seeds("packet");
  EXPECT_GE(seeds.size(), 5u);
  for (SeedFile seed : seeds) {
    SCOPED_TRACE(seed.name);
    PacketView v;
    ASSERT_TRUE(ConvertToHostOrder(seed.bytes.data(), seed.bytes.size()));
    ASSERT_TRUE(ParsePacket(seed.bytes.data(), seed.bytes.size(), &v));
    EXPECT_EQ(v.total_length, seed.bytes.size());
  }
}

TEST(PacketFuzzSeedsTest, WindowListSeedsAreSectionsThatRead) {
  const std::vector<SeedFile> seeds = Seeds("window_list");
  EXPECT_GE(seeds.size(), 4u);
  WindowSectionReader reader;
  for (const SeedFile& seed : seeds) {
    SCOPED_TRACE(seed.name);
    ASSERT_GE(seed.bytes.size(), kSectionHeadLength);
    const SectionSpan section{seed.bytes.data(), seed.bytes.size()};
    EXPECT_EQ(LoadU32(seed.bytes.data() + 1), seed.bytes.size());
    WindowList list;
    if (seed.bytes[0] == kSectionWindowList) {
      ASSERT_TRUE(reader.Rebuild(section, nullptr, &list));
      EXPECT_GT(list.size(), 0u);
    } else {
      ASSERT_EQ(seed.bytes[0], kSectionWindowCache);
      EXPECT_TRUE(reader.ApplyCacheSection(section, &list));
    }
  }
}

TEST(PacketFuzzSeedsTest, PieceSeedsAreIndexesBeforePacketsOfSeveralBands) {
  const std::vector<SeedFile> seeds = Seeds("packet_pieces");
  EXPECT_GE(seeds.size(), 3u);
  for (const SeedFile& seed : seeds) {
    SCOPED_TRACE(seed.name);
    ASSERT_GT(seed.bytes.size(), 4u);
    const uint32_t pieces = CountPieces(seed.bytes.data() + 4, seed.bytes.size() - 4);
    EXPECT_GT(pieces, 1u);
    EXPECT_LE(LoadU32(seed.bytes.data()), pieces);
  }
}

}  // namespace
}  // namespace panecast
