// The reference client's frames: what the writer makes the reader takes back whatever
// way the stream is cut, and every kind of malformed stream is refused as early as it can
// be recognised.
#include "frame_codec.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace panecast_client {
namespace {

std::vector<uint8_t> Command(const std::string& id) {
  // A mouse move to (10, 20) from `id`.
  std::vector<uint8_t> c(11 + id.size(), 0);
  const uint8_t fixed[11] = {1, 0x00, 0x02, 10, 0, 20, 0, 0, 0, uint8_t(id.size()),
                             uint8_t(id.size() >> 8)};
  std::copy(fixed, fixed + 11, c.begin());
  std::copy(id.begin(), id.end(), c.begin() + 11);
  return c;
}

std::vector<uint8_t> Packet(size_t size) {
  std::vector<uint8_t> p(size);
  for (size_t i = 0; i < size; ++i) p[i] = uint8_t(i * 7 + 3);
  return p;
}

std::vector<uint8_t> Head(uint8_t type, uint32_t length) {
  return {type, uint8_t(length), uint8_t(length >> 8), uint8_t(length >> 16), uint8_t(length >> 24)};
}

TEST(FrameCodec, RoundTripsWhateverSizesTheStreamArrivesIn) {
  const std::vector<uint8_t> first = Packet(11), second = Packet(70000), command = Command("carol");
  std::vector<uint8_t> stream;
  AppendFrame(FrameType::kPacket, first.data(), uint32_t(first.size()), &stream);
  AppendFrame(FrameType::kCommand, command.data(), uint32_t(command.size()), &stream);
  AppendFrame(FrameType::kPacket, second.data(), uint32_t(second.size()), &stream);
  ASSERT_EQ(stream.size(), 3 * kFrameHeadLength + first.size() + command.size() + second.size());

  for (size_t step : {size_t(1), size_t(4), size_t(5), size_t(4096), stream.size()}) {
    SCOPED_TRACE(step);
    FrameReader reader;
    std::vector<std::pair<FrameType, std::vector<uint8_t>>> got;
    for (size_t at = 0; at < stream.size(); at += step) {
      reader.Feed(stream.data() + at, std::min(step, stream.size() - at));
      Frame f;
      while (reader.Next(&f)) got.push_back({f.type, {f.payload, f.payload + f.length}});
    }
    EXPECT_EQ(reader.Finish(), FrameError::kNone);
    ASSERT_EQ(got.size(), 3u);
    EXPECT_EQ(got[0].first, FrameType::kPacket);
    EXPECT_EQ(got[0].second, first);
    EXPECT_EQ(got[1].first, FrameType::kCommand);
    EXPECT_EQ(got[1].second, command);
    EXPECT_EQ(got[2].first, FrameType::kPacket);
    EXPECT_EQ(got[2].second, second);
  }
}

TEST(FrameCodec, CarriesHelloRelayAndKeyFrameRequestsBetweenOtherFrames) {
  const std::string id(512, 'h');
  const std::string token(16, 't');
  const std::vector<uint8_t> packet = Packet(11);
  std::vector<uint8_t> stream;
  AppendFrame(FrameType::kHello, reinterpret_cast<const uint8_t*>(id.data()), uint32_t(id.size()),
              &stream);
  AppendFrame(FrameType::kRelay, reinterpret_cast<const uint8_t*>(token.data()),
              uint32_t(token.size()), &stream);
  AppendFrame(FrameType::kKeyFrameRequest, nullptr, 0, &stream);
  AppendFrame(FrameType::kPacket, packet.data(), uint32_t(packet.size()), &stream);
  EXPECT_EQ(std::vector<uint8_t>(stream.begin() + 517, stream.begin() + 522), Head(5, 16));
  EXPECT_EQ(std::vector<uint8_t>(stream.begin() + 538, stream.begin() + 543), Head(3, 0));

  FrameReader reader;
  reader.Feed(stream.data(), stream.size());
  Frame f;
  ASSERT_TRUE(reader.Next(&f));
  EXPECT_EQ(f.type, FrameType::kHello);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(f.payload), f.length), id);
  ASSERT_TRUE(reader.Next(&f));
  EXPECT_EQ(f.type, FrameType::kRelay);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(f.payload), f.length), token);
  ASSERT_TRUE(reader.Next(&f));
  EXPECT_EQ(f.type, FrameType::kKeyFrameRequest);
  EXPECT_EQ(f.length, 0u);
  ASSERT_TRUE(reader.Next(&f));
  EXPECT_EQ(f.type, FrameType::kPacket);
  EXPECT_EQ(reader.Finish(), FrameError::kNone);
}

TEST(FrameCodec, WritesTheHeadAsTypeThenLittleEndianLength) {
  const std::vector<uint8_t> payload = Packet(0x1234);
  std::vector<uint8_t> out;
  AppendFrame(FrameType::kPacket, payload.data(), uint32_t(payload.size()), &out);
  EXPECT_EQ(std::vector<uint8_t>(out.begin(), out.begin() + 5), Head(1, 0x1234));
}

struct MalformedCase {
  const char* name;
  std::vector<uint8_t> bytes;
  FrameError expected;
};

std::vector<uint8_t> Joined(std::vector<uint8_t> a, const std::vector<uint8_t>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

TEST(FrameCodec, RefusesMalformedStreamsAndStaysRefused) {
  std::vector<uint8_t> long_id_command = Command(std::string(513, 'x'));
  std::vector<uint8_t> lying_command = Command("abc");
  lying_command[9] = 4;  // claims a 4-byte id, carries 3
  const MalformedCase cases[] = {
      {"unknown type", Head(9, 20), FrameError::kUnknownType},
      {"type zero", Head(0, 20), FrameError::kUnknownType},
      {"type after relay", Head(6, 0), FrameError::kUnknownType},
      {"relay token below 16 bytes", Head(5, 15), FrameError::kBadLength},
      {"relay token above 256 bytes", Head(5, 257), FrameError::kBadLength},
      {"key-frame request with a payload", Head(3, 1), FrameError::kBadLength},
      {"hello without an id", Head(4, 0), FrameError::kBadLength},
      {"hello id above 512 bytes", Head(4, 513), FrameError::kBadLength},
      {"packet above 16 MiB", Head(1, kMaxPacketLength + 1), FrameError::kBadLength},
      {"length near 4 GiB", Head(1, 0xFFFFFFF0u), FrameError::kBadLength},
      {"packet shorter than a header", Head(1, 10), FrameError::kBadLength},
      {"command shorter than its fixed part", Head(2, 10), FrameError::kBadLength},
      {"command id above 512 bytes",
       Joined(Head(2, uint32_t(long_id_command.size())), long_id_command), FrameError::kBadLength},
      {"command id length disagrees",
       Joined(Head(2, uint32_t(lying_command.size())), lying_command), FrameError::kBadCommand},
  };
  for (const MalformedCase& c : cases) {
    SCOPED_TRACE(c.name);
    FrameReader reader;
    reader.Feed(c.bytes.data(), c.bytes.size());
    Frame f;
    EXPECT_FALSE(reader.Next(&f));
    EXPECT_EQ(reader.error(), c.expected);
    // A good frame after the bad one is not taken: the stream has lost its framing.
    std::vector<uint8_t> good;
    const std::vector<uint8_t> packet = Packet(11);
    AppendFrame(FrameType::kPacket, packet.data(), 11, &good);
    reader.Feed(good.data(), good.size());
    EXPECT_FALSE(reader.Next(&f));
    EXPECT_EQ(reader.Finish(), c.expected);
    EXPECT_STRNE(DescribeFrameError(c.expected), DescribeFrameError(FrameError::kNone));
  }
}

TEST(FrameCodec, RefusesAnAbsurdLengthBeforeItsPayloadArrives) {
  FrameReader reader;
  const std::vector<uint8_t> head = Head(1, 0x7FFFFFFF);
  reader.Feed(head.data(), head.size());
  Frame f;
  EXPECT_FALSE(reader.Next(&f));
  EXPECT_EQ(reader.error(), FrameError::kBadLength);
}

TEST(FrameCodec, AStreamEndingInsideAFrameIsTruncated) {
  std::vector<uint8_t> stream;
  const std::vector<uint8_t> packet = Packet(40);
  AppendFrame(FrameType::kPacket, packet.data(), 40, &stream);
  for (size_t cut : {size_t(1), size_t(4), size_t(5), size_t(44)}) {
    SCOPED_TRACE(cut);
    FrameReader reader;
    reader.Feed(stream.data(), cut);
    Frame f;
    EXPECT_FALSE(reader.Next(&f));
    EXPECT_EQ(reader.error(), FrameError::kNone);  // it may yet arrive
    EXPECT_EQ(reader.Finish(), FrameError::kTruncated);
  }
  FrameReader whole;
  whole.Feed(stream.data(), stream.size());
  Frame f;
  EXPECT_TRUE(whole.Next(&f));
  EXPECT_EQ(whole.Finish(), FrameError::kNone);
}

}  // namespace
}  // namespace panecast_client
