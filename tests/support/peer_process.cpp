/*
 * Exchanges framed messages between a test and a second program over two anonymous pipes, and
 * starts that program with the pipes as its standard handles. Send writes a five-byte head and
 * then the payload. Receive reads the head and then the payload through ReadExactly, which polls
 * the pipe and dispatches the calling thread's window messages while nothing has arrived.
 * PeerProcess creates both pipes, gives the peer its ends through ChildProcess and keeps its own
 * in a MessagePipe. On the other side, PeerEnd and AnswerTest send a ready message and then answer
 * each message in turn.
 */
#include "peer_process.h"

#include <cstdio>

#include "test_window.h"

namespace panecast_test {

namespace {

// One kind byte followed by four length bytes.
constexpr uint32_t kHeadLength = 5;

// A pipe write may take fewer bytes than asked, so it loops until all are written; a zero-byte
// write counts as failure so the loop cannot spin forever.
bool WriteAll(HANDLE to, const uint8_t* data, uint32_t count) {
  while (count > 0) {
    DWORD written = 0;
    if (!WriteFile(to, data, count, &written, nullptr) || written == 0) return false;
    data += written;
    count -= written;
  }
  return true;
}

}  // namespace

bool MessagePipe::Send(uint8_t kind, const void* payload, uint32_t length) {
  // The check comes before anything is written, so a refused message leaves the stream on a
  // message boundary.
  if (length > kMaxPayload) {
    failure_ = "message of " + std::to_string(length) + " bytes is too long to send";
    return false;
  }
  // The length is stored little-endian: 300 (0x12C) becomes 0x2C, 0x01, 0, 0.
  const uint8_t head[kHeadLength] = {kind, uint8_t(length), uint8_t(length >> 8),
                                     uint8_t(length >> 16), uint8_t(length >> 24)};
  if (!WriteAll(write_, head, kHeadLength) ||
      !WriteAll(write_, static_cast<const uint8_t*>(payload), length)) {
    failure_ = "the other side closed the pipe";
    return false;
  }
  return true;
}

// It peeks before reading so ReadFile never blocks: an empty pipe means checking the deadline,
// waiting up to 2 ms for window messages and dispatching them before looking again.
bool MessagePipe::ReadExactly(uint8_t* to, uint32_t count, const DWORD* deadline) {
  while (count > 0) {
    DWORD available = 0;
    if (!PeekNamedPipe(read_, nullptr, 0, nullptr, &available, nullptr)) {
      failure_ = "the other side closed the pipe";
      return false;
    }
    if (available == 0) {
      // The signed difference stays right across GetTickCount wrapping: the deadline has passed
      // once now minus deadline is zero or more.
      if (deadline && LONG(GetTickCount() - *deadline) >= 0) {
        failure_ = "no message within the time allowed";
        return false;
      }
      MsgWaitForMultipleObjects(0, nullptr, FALSE, 2, QS_ALLINPUT);
      DispatchPending();
      continue;
    }
    DWORD got = 0;
    // Taking at most min(available, count) means the read never waits on bytes not yet sent and
    // never consumes the next message's bytes.
    if (!ReadFile(read_, to, available < count ? available : count, &got, nullptr) || got == 0) {
      failure_ = "the other side closed the pipe";
      return false;
    }
    to += got;
    count -= got;
  }
  return true;
}

bool MessagePipe::Receive(PeerMessage* message, DWORD timeout_ms) {
  // One deadline covers the head and the payload together; `end` may wrap, which ReadExactly's
  // signed comparison allows for.
  const DWORD end = GetTickCount() + timeout_ms;
  const DWORD* deadline = timeout_ms == INFINITE ? nullptr : &end;
  uint8_t head[kHeadLength];
  if (!ReadExactly(head, kHeadLength, deadline)) return false;
  // Byte 4 is widened to uint32_t before the 24-bit shift so it does not shift into int's sign
  // bit.
  const uint32_t length = head[1] | head[2] << 8 | head[3] << 16 | uint32_t(head[4]) << 24;
  // The check comes before resize, so a bad head cannot allocate more than kMaxPayload (33,554,432
  // bytes).
  if (length > kMaxPayload) {
    failure_ = "message of " + std::to_string(length) + " bytes is out of bounds";
    return false;
  }
  message->kind = head[0];
  // A zero length leaves an empty payload, and ReadExactly then returns true at once.
  message->payload.resize(length);
  return ReadExactly(message->payload.data(), length, deadline);
}

MessagePipe PeerEnd() {
  return MessagePipe(GetStdHandle(STD_INPUT_HANDLE), GetStdHandle(STD_OUTPUT_HANDLE));
}

// RegisterClassA fails on every call after the first because the class exists already; that result
// is ignored, and CreateWindowExA uses the registered class.
HWND CreatePeerDisplayWindow(const char* title, int x, int y, int width, int height) {
  WNDCLASSA wc = {};
  wc.lpfnWndProc = DefWindowProcA;
  wc.hInstance = GetModuleHandleA(nullptr);
  wc.hCursor = LoadCursor(nullptr, IDC_ARROW);
  wc.lpszClassName = "PanecastPeerDisplay";
  RegisterClassA(&wc);
  HWND window = CreateWindowExA(WS_EX_NOACTIVATE, wc.lpszClassName, title, WS_POPUP | WS_BORDER,
                                x, y, width, height, nullptr, nullptr, GetModuleHandleA(nullptr),
                                nullptr);
  if (window) ShowWindow(window, SW_SHOWNOACTIVATE);
  return window;
}

int AnswerTest(MessagePipe& pipe, const char* program, const PeerMessage& ready,
               const PeerAnswer& answer) {
  // The ready message goes out before any Receive, so the test can wait for it to know setup is
  // done.
  if (!pipe.Send(ready.kind, ready.payload.data(), uint32_t(ready.payload.size()))) return 4;
  PeerMessage message;
  // The test closes the pipe when it is done with the peer.
  while (pipe.Receive(&message, INFINITE)) {
    // A fresh reply each round keeps one answer's kind and payload from carrying into the next.
    PeerMessage reply;
    std::string failure;
    if (!answer(message, &reply, &failure)) {
      std::fprintf(stderr, "%s: cannot answer a message of kind %u: %s\n", program, message.kind,
                   failure.c_str());
      return 5;
    }
    if (!pipe.Send(reply.kind, reply.payload.data(), uint32_t(reply.payload.size()))) return 4;
  }
  return 0;
}

PeerProcess::PeerProcess(const std::string& program, const std::string& args) {
  // The last member makes all four pipe handles inheritable; the test's two lose that below.
  SECURITY_ATTRIBUTES inherit = {sizeof(inherit), nullptr, TRUE};
  HANDLE peer_input = nullptr, peer_output = nullptr;
  if (!CreatePipe(&peer_input, &to_peer_, &inherit, 0)) return;
  if (!CreatePipe(&from_peer_, &peer_output, &inherit, 0)) {
    CloseHandle(peer_input);
    return;
  }
  // Only the peer's ends go to the peer; if it kept ours, it would never see its input end.
  SetHandleInformation(to_peer_, HANDLE_FLAG_INHERIT, 0);
  SetHandleInformation(from_peer_, HANDLE_FLAG_INHERIT, 0);
  // The peer's standard error is the test's own, so its failure reasons appear in the test output.
  const ChildProcess::StandardHandles handles = {peer_input, peer_output,
                                                 GetStdHandle(STD_ERROR_HANDLE)};
  peer_ = ChildProcess(program + " " + args, &handles);
  // The peer has its own copies by now; the test's copies are closed so that reads of from_peer_
  // see the pipe end once the peer exits.
  CloseHandle(peer_input);
  CloseHandle(peer_output);
  pipe_ = MessagePipe(from_peer_, to_peer_);
}

PeerProcess::~PeerProcess() {
  // With both ends closed the peer's next read or write fails, and it ends; one that has
  // not within the time is terminated as peer_ goes.
  if (to_peer_) CloseHandle(to_peer_);
  if (from_peer_) CloseHandle(from_peer_);
  // Waits up to 10,000 ms.
  peer_.WaitForExit(10000);
}

}  // namespace panecast_test
