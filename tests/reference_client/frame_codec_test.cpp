// The reference client's frames: what the writer makes the reader takes back whatever
// way the stream is cut, every kind of malformed stream is refused as early as it can be
// recognised, and a frame from the wrong side is refused at its head.
#include "frame_codec.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace panecast_client {
namespace {

// The fixed part is 11 bytes, its last two the id's length low byte first; Command("carol") is 16
// bytes with bytes 9 and 10 equal to 5 and 0.
std::vector<uint8_t> Command(const std::string& id) {
  // A mouse move to (10, 20) from `id`.
  std::vector<uint8_t> c(11 + id.size(), 0);
  const uint8_t fixed[11] = {1, 0x00, 0x02, 10, 0, 20, 0, 0, 0, uint8_t(id.size()),
                             uint8_t(id.size() >> 8)};
  std::copy(fixed, fixed + 11, c.begin());
  std::copy(id.begin(), id.end(), c.begin() + 11);
  return c;
}

// Each byte is i * 7 + 3 cut to 8 bits (3, 10, 17, ...), so a shifted or missing byte shows up
// when payloads are compared.
std::vector<uint8_t> Packet(size_t size) {
  std::vector<uint8_t> p(size);
  for (size_t i = 0; i < size; ++i) p[i] = uint8_t(i * 7 + 3);
  return p;
}

// The length goes low byte first, so Head(1, 0x1234) is {1, 0x34, 0x12, 0, 0}.
std::vector<uint8_t> Head(uint8_t type, uint32_t length) {
  return {type, uint8_t(length), uint8_t(length >> 8), uint8_t(length >> 16), uint8_t(length >> 24)};
}

using Frames = std::vector<std::pair<FrameType, std::vector<uint8_t>>>;

// The characters are copied as bytes, without a terminator.
std::vector<uint8_t> Text(const std::string& text) { return {text.begin(), text.end()}; }

TEST(FrameCodec, RoundTripsWhateverSizesTheStreamArrivesIn) {
  // What each side sends: a presenter packets of any size, an attendee all the rest.
  const std::pair<FrameSender, Frames> streams[] = {
      {FrameSender::kPresenter,
       {{FrameType::kPacket, Packet(11)}, {FrameType::kPacket, Packet(70000)},
        {FrameType::kPacket, Packet(300)}}},
      {FrameSender::kAttendee,
       {{FrameType::kHello, Text("carol")}, {FrameType::kCommand, Command("carol")},
        {FrameType::kKeyFrameRequest, {}}, {FrameType::kCommand, Command("")}}},
  };
  for (const auto& [sender, sent] : streams) {
    std::vector<uint8_t> stream;
    size_t payloads = 0;
    for (const auto& [type, payload] : sent) {
      AppendFrame(type, payload.data(), uint32_t(payload.size()), &stream);
      payloads += payload.size();
    }
    // Each frame costs exactly one head plus its payload: for the presenter stream that is 3 * 5 +
    // 11 + 70000 + 300 = 70326 bytes.
    ASSERT_EQ(stream.size(), sent.size() * kFrameHeadLength + payloads);

    // Steps 1 and 4 cut inside heads, 5 cuts right at a head's end, 4096 cuts through the
    // 70000-byte packet, and stream.size() feeds everything at once.
    for (size_t step : {size_t(1), size_t(4), size_t(5), size_t(4096), stream.size()}) {
      SCOPED_TRACE(step);
      FrameReader reader(sender);
      Frames got;
      // The last chunk takes only what is left: with step 4096 over 70326 bytes, that is 17 full
      // chunks and then 694 bytes.
      for (size_t at = 0; at < stream.size(); at += step) {
        EXPECT_TRUE(reader.Feed(stream.data() + at, std::min(step, stream.size() - at)));
        Frame f;
        while (reader.Next(&f)) got.push_back({f.type, {f.payload, f.payload + f.length}});
      }
      // Every frame was whole, so nothing may stay buffered once all have been taken out.
      EXPECT_EQ(reader.Finish(), FrameError::kNone);
      EXPECT_EQ(reader.buffered(), 0u);
      EXPECT_EQ(got, sent);
    }
  }
}

TEST(FrameCodec, CarriesHelloRelayAndKeyFrameRequestsBetweenOtherFrames) {
  const std::string id(512, 'h');
  const std::string token(16, 't');
  const std::vector<uint8_t> command = Command("h");
  std::vector<uint8_t> stream;
  AppendFrame(FrameType::kHello, reinterpret_cast<const uint8_t*>(id.data()), uint32_t(id.size()),
              &stream);
  AppendFrame(FrameType::kRelay, reinterpret_cast<const uint8_t*>(token.data()),
              uint32_t(token.size()), &stream);
  AppendFrame(FrameType::kKeyFrameRequest, nullptr, 0, &stream);
  AppendFrame(FrameType::kCommand, command.data(), uint32_t(command.size()), &stream);
  // The hello's head and 512-byte id fill bytes 0 to 516, so the relay head starts at 517. Its
  // 16-byte token ends at 538, where the key-frame request's head says type 3 and length 0.
  EXPECT_EQ(std::vector<uint8_t>(stream.begin() + 517, stream.begin() + 522), Head(5, 16));
  EXPECT_EQ(std::vector<uint8_t>(stream.begin() + 538, stream.begin() + 543), Head(3, 0));

  FrameReader reader(FrameSender::kAttendee);
  // One Feed of the whole stream; the four frames must come back in the order they were appended.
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
  EXPECT_EQ(f.type, FrameType::kCommand);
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
  FrameSender sender;
  std::vector<uint8_t> bytes;
  FrameError expected;
};

// `a` is taken by value, so the caller's vector is left as it was.
std::vector<uint8_t> Joined(std::vector<uint8_t> a, const std::vector<uint8_t>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// These cases pin the bounds: relay tokens 16 to 256 bytes, hello ids 1 to 512, packets at least
// 11 bytes and at most kMaxPacketLength, commands at least their 11-byte fixed part with ids of at
// most 512. Types 0, 6 and 9 are unknown. Most cases are a head alone, so the refusal must come
// before any payload.
TEST(FrameCodec, RefusesMalformedStreamsAndStaysRefused) {
  std::vector<uint8_t> long_id_command = Command(std::string(513, 'x'));
  std::vector<uint8_t> lying_command = Command("abc");
  // Byte 9 is the id length's low byte. The frame still carries 14 bytes, 11 fixed and 3 of id,
  // while a 4-byte id would need 15.
  lying_command[9] = 4;  // claims a 4-byte id, carries 3
  constexpr FrameSender kPresenter = FrameSender::kPresenter, kAttendee = FrameSender::kAttendee;
  const MalformedCase cases[] = {
      {"unknown type", kPresenter, Head(9, 20), FrameError::kUnknownType},
      {"unknown type from an attendee", kAttendee, Head(9, 20), FrameError::kUnknownType},
      {"type zero", kPresenter, Head(0, 20), FrameError::kUnknownType},
      {"type after relay", kAttendee, Head(6, 0), FrameError::kUnknownType},
      {"relay token below 16 bytes", kAttendee, Head(5, 15), FrameError::kBadLength},
      {"relay token above 256 bytes", kAttendee, Head(5, 257), FrameError::kBadLength},
      {"key-frame request with a payload", kAttendee, Head(3, 1), FrameError::kBadLength},
      {"hello without an id", kAttendee, Head(4, 0), FrameError::kBadLength},
      {"hello id above 512 bytes", kAttendee, Head(4, 513), FrameError::kBadLength},
      {"packet above 16 MiB", kPresenter, Head(1, kMaxPacketLength + 1), FrameError::kBadLength},
      {"length near 4 GiB", kPresenter, Head(1, 0xFFFFFFF0u), FrameError::kBadLength},
      {"packet shorter than a header", kPresenter, Head(1, 10), FrameError::kBadLength},
      {"command shorter than its fixed part", kAttendee, Head(2, 10), FrameError::kBadLength},
      {"command id above 512 bytes", kAttendee,
       Joined(Head(2, uint32_t(long_id_command.size())), long_id_command), FrameError::kBadLength},
      {"command id length disagrees", kAttendee,
       Joined(Head(2, uint32_t(lying_command.size())), lying_command), FrameError::kBadCommand},
  };
  for (const MalformedCase& c : cases) {
    SCOPED_TRACE(c.name);
    FrameReader reader(c.sender);
    reader.Feed(c.bytes.data(), c.bytes.size());
    Frame f;
    EXPECT_FALSE(reader.Next(&f));
    EXPECT_EQ(reader.error(), c.expected);
    // A good frame after the bad one is not taken: the stream has lost its framing.
    std::vector<uint8_t> good;
    const std::vector<uint8_t> packet = Packet(11);
    // The good frame is one this sender may send, so a refusal of it can only come from the
    // earlier fault.
    if (c.sender == kPresenter)
      AppendFrame(FrameType::kPacket, packet.data(), 11, &good);
    else
      AppendFrame(FrameType::kKeyFrameRequest, nullptr, 0, &good);
    // Once the reader is in error, Feed returns false and takes nothing more.
    EXPECT_FALSE(reader.Feed(good.data(), good.size()));
    EXPECT_FALSE(reader.Next(&f));
    EXPECT_EQ(reader.Finish(), c.expected);
    // Each error kind needs a description of its own, distinct from the one for no error.
    EXPECT_STRNE(DescribeFrameError(c.expected), DescribeFrameError(FrameError::kNone));
  }
}

TEST(FrameCodec, RefusesAnAbsurdLengthBeforeItsPayloadArrives) {
  FrameReader reader(FrameSender::kPresenter);
  const std::vector<uint8_t> head = Head(1, 0x7FFFFFFF);
  // Feed already returns false on the 5-byte head, so the reader never waits for the 2 GiB
  // payload.
  EXPECT_FALSE(reader.Feed(head.data(), head.size()));
  Frame f;
  EXPECT_FALSE(reader.Next(&f));
  EXPECT_EQ(reader.error(), FrameError::kBadLength);
}

TEST(FrameCodec, AStreamEndingInsideAFrameIsTruncated) {
  std::vector<uint8_t> stream;
  const std::vector<uint8_t> packet = Packet(40);
  AppendFrame(FrameType::kPacket, packet.data(), 40, &stream);
  // Cuts 1 and 4 fall inside the head, 5 right after it, and 44 one byte short of the 45-byte
  // frame.
  for (size_t cut : {size_t(1), size_t(4), size_t(5), size_t(44)}) {
    SCOPED_TRACE(cut);
    FrameReader reader(FrameSender::kPresenter);
    EXPECT_TRUE(reader.Feed(stream.data(), cut));
    Frame f;
    EXPECT_FALSE(reader.Next(&f));
    EXPECT_EQ(reader.error(), FrameError::kNone);  // it may yet arrive
    // Only Finish, which knows no more bytes will come, turns the partial frame into kTruncated.
    EXPECT_EQ(reader.Finish(), FrameError::kTruncated);
  }
  FrameReader whole(FrameSender::kPresenter);
  whole.Feed(stream.data(), stream.size());
  Frame f;
  EXPECT_TRUE(whole.Next(&f));
  EXPECT_EQ(whole.Finish(), FrameError::kNone);
}

struct SenderCase {
  FrameType type;
  std::vector<uint8_t> payload;  // a well-formed one
  const char* from_presenter;    // what a presenter-side reader says; null: taken
  const char* from_attendee;     // the same for an attendee-side reader
};

TEST(FrameCodec, RefusesEachFrameFromTheWrongSideAtItsHead) {
  const SenderCase cases[] = {
      {FrameType::kPacket, Packet(11), nullptr, "a share packet from an attendee"},
      {FrameType::kCommand, Command("dan"), "a command from the presenter", nullptr},
      {FrameType::kKeyFrameRequest, {}, "a key-frame request from the presenter", nullptr},
      {FrameType::kHello, Text("dan"), "a hello from the presenter", nullptr},
      {FrameType::kRelay, Text(std::string(16, 't')), "a relay token from the presenter", nullptr},
  };
  for (const SenderCase& c : cases) {
    for (const FrameSender sender : {FrameSender::kPresenter, FrameSender::kAttendee}) {
      // A null refusal means this reader's sender may send the frame: packets only from the
      // presenter, and every other type only from an attendee.
      const char* refusal = sender == FrameSender::kPresenter ? c.from_presenter : c.from_attendee;
      SCOPED_TRACE(std::to_string(int(c.type)) + (refusal ? std::string(": ") + refusal : ""));
      std::vector<uint8_t> frame;
      AppendFrame(c.type, c.payload.data(), uint32_t(c.payload.size()), &frame);
      FrameReader reader(sender);
      // The head alone decides.
      EXPECT_EQ(reader.Feed(frame.data(), kFrameHeadLength), !refusal);
      EXPECT_EQ(reader.error(), refusal ? FrameError::kWrongSender : FrameError::kNone);
      // The payload that follows a refused head is refused too, not kept.
      EXPECT_EQ(reader.Feed(frame.data() + kFrameHeadLength, frame.size() - kFrameHeadLength),
                !refusal);
      Frame f;
      EXPECT_EQ(reader.Next(&f), !refusal);
      if (!refusal) continue;
      // Describe() gives the exact text that names the wrong-side frame.
      EXPECT_EQ(reader.Describe(), refusal);
      EXPECT_EQ(reader.buffered(), 0u);  // neither the head nor the payload is kept
      EXPECT_EQ(reader.Finish(), FrameError::kWrongSender);
    }
  }
}

TEST(FrameCodec, AnAttendeeAnnouncingAFullSizePacketIsRefusedWithoutItsBody) {
  // A command, then the head of a 16 MiB share packet, then its body as a socket hands it.
  const std::vector<uint8_t> command = Command("eve");
  std::vector<uint8_t> start;
  AppendFrame(FrameType::kCommand, command.data(), uint32_t(command.size()), &start);
  const std::vector<uint8_t> head = Head(1, kMaxPacketLength);
  start.insert(start.end(), head.begin(), head.end());
  const std::vector<uint8_t> chunk(64 * 1024, 0x5A);

  FrameReader reader(FrameSender::kAttendee);
  // The command is whole, but Feed still returns false because the share-packet head from an
  // attendee is refused as soon as its 5 bytes arrive.
  EXPECT_FALSE(reader.Feed(start.data(), start.size()));
  // Command("eve") is 14 bytes, so 19 bytes stay buffered: the command frame and nothing of the
  // refused head.
  EXPECT_EQ(reader.buffered(), kFrameHeadLength + command.size());  // the command alone
  // The body arrives in 64 KiB chunks, 256 of them for 16 MiB, and each is dropped without growing
  // the buffer.
  for (uint32_t fed = 0; fed < kMaxPacketLength; fed += uint32_t(chunk.size()))
    ASSERT_FALSE(reader.Feed(chunk.data(), chunk.size()));
  EXPECT_EQ(reader.buffered(), kFrameHeadLength + command.size());
  // The frames before the fault are still whole and handed out; then the refusal.
  Frame f;
  // Frames completed before the fault are still handed out before Next reports the error.
  ASSERT_TRUE(reader.Next(&f));
  EXPECT_EQ(f.type, FrameType::kCommand);
  EXPECT_EQ(std::vector<uint8_t>(f.payload, f.payload + f.length), command);
  EXPECT_FALSE(reader.Next(&f));
  EXPECT_EQ(reader.error(), FrameError::kWrongSender);
  EXPECT_EQ(reader.Describe(), "a share packet from an attendee");
  EXPECT_EQ(reader.buffered(), 0u);

  // The presenter's side takes the same frame whole.
  FrameReader presenter_side(FrameSender::kPresenter);
  // The same head of length kMaxPacketLength is within bounds for the presenter's side, so its 16
  // MiB body is taken and returned as one frame.
  EXPECT_TRUE(presenter_side.Feed(head.data(), head.size()));
  for (uint32_t fed = 0; fed < kMaxPacketLength; fed += uint32_t(chunk.size()))
    ASSERT_TRUE(presenter_side.Feed(chunk.data(), chunk.size()));
  ASSERT_TRUE(presenter_side.Next(&f));
  EXPECT_EQ(f.length, kMaxPacketLength);
}

}  // namespace
}  // namespace panecast_client
