// A second test program beside the test, for the tests that need two processes. The test
// starts it with its standard input and output on pipes, and the two exchange messages:
// one byte of kind, a 4-byte little-endian payload length, then the payload. Whoever
// waits for a message keeps its own windows served meanwhile, so that neither side's
// windows, nor input hooks installed on its thread, stall while the other one works.
#pragma once

#include <windows.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "child_process.h"

namespace panecast_test {

struct PeerMessage {
  uint8_t kind = 0;
  std::vector<uint8_t> payload;
};

class MessagePipe {
 public:
  // A payload longer than this is refused on either side: no test message comes near it.
  static constexpr uint32_t kMaxPayload = 32u << 20;

  MessagePipe() = default;
  MessagePipe(HANDLE read, HANDLE write) : read_(read), write_(write) {}

  bool Send(uint8_t kind, const void* payload, uint32_t length);
  // Waits up to `timeout_ms` (INFINITE: for as long as the other side lives) for the next
  // message. False when the other side has closed its end, the time ran out or the message
  // is out of bounds; failure() then says which.
  bool Receive(PeerMessage* message, DWORD timeout_ms);
  const std::string& failure() const { return failure_; }

 private:
  // `deadline` is a tick count, or null for no deadline.
  bool ReadExactly(uint8_t* to, uint32_t count, const DWORD* deadline);

  HANDLE read_ = nullptr;
  HANDLE write_ = nullptr;
  std::string failure_;
};

// The peer program's end of the pipe: its own standard input and output. The peer writes
// nothing else to its standard output; its standard error is the test's.
MessagePipe PeerEnd();

// The window a peer program shows its attendee in: a bordered pop-up at (x, y), shown
// without activation, since the presenter abandons a frame whenever the foreground window
// changes under it. Null when it cannot be made.
HWND CreatePeerDisplayWindow(const char* title, int x, int y, int width, int height);

// Answers one message from the test: fills in `reply`, or says in `failure` why it cannot.
// The message is the answer's to change (a packet is decoded where it lies).
using PeerAnswer =
    std::function<bool(PeerMessage& message, PeerMessage* reply, std::string* failure)>;

// The peer program's loop once it is set up: tells the test so with `ready`, then answers
// the test's messages one at a time until the test closes the pipe. Returns the program's
// exit code: 0 when the test closed the pipe, 4 when a message could not be sent, 5 when
// one could not be answered (the reason then goes to standard error after `program`).
int AnswerTest(MessagePipe& pipe, const char* program, const PeerMessage& ready,
               const PeerAnswer& answer);

class PeerProcess {
 public:
  // Starts `program` from beside the test with `args`.
  PeerProcess(const std::string& program, const std::string& args);
  // Closes the test's end, which ends the peer; a peer that does not end is terminated.
  ~PeerProcess();
  PeerProcess(const PeerProcess&) = delete;
  PeerProcess& operator=(const PeerProcess&) = delete;

  bool started() const { return peer_.started(); }
  MessagePipe& pipe() { return pipe_; }
  DWORD process_id() const { return peer_.process_id(); }

 private:
  ChildProcess peer_;
  HANDLE to_peer_ = nullptr;    // the test writes the peer's standard input here
  HANDLE from_peer_ = nullptr;  // and reads its standard output here
  MessagePipe pipe_;
};

}  // namespace panecast_test
