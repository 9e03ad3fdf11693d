// The presenting side: captures at a steady rate while anyone watches, sends every packet
// (or its pieces) to each attendee, and replays the commands they send back.
#include <cstdio>
#include <list>

#include "client_commands.h"
#include "console_reader.h"
#include "peer_link.h"

namespace panecast_client {

namespace {

// How long the closing presenter waits for slow attendees to take what they are owed.
constexpr DWORD kClosingGraceMs = 5000;

struct Attendee {
  Attendee(int number, SocketOwner socket)
      : number(number), link(std::move(socket), FrameSender::kAttendee) {}
  int number;
  PeerLink link;
  // Difference frames mean nothing before a key frame, so a newcomer waits for one.
  bool awaiting_key_frame = true;
};

class Presenter {
 public:
  Presenter(PanecastDll& dll, const PresentOptions& options)
      : dll_(dll), options_(options), network_(WSACreateEvent()) {}
  ~Presenter() {
    dll_.DestroyPresent();
    if (network_ != WSA_INVALID_EVENT) WSACloseEvent(network_);
  }
  Presenter(const Presenter&) = delete;
  Presenter& operator=(const Presenter&) = delete;

  int Run();

 private:
  bool SetUp();
  // Waits at most `ms` for network activity or a console line, dispatching this thread's
  // window messages meanwhile: the remote-control hooks are called through this thread's
  // message queue, and the pointer window lives on it.
  void Wait(DWORD ms);
  void AcceptNewcomers();
  void Serve(Attendee& a, const fd_set& readable, const fd_set& writable);
  void CaptureAndSend();
  void SendToAll(const uint8_t* data, uint32_t length, const std::vector<Attendee*>& to);
  void DropGone();
  void FlushBeforeClosing();
  // False when the console asked the session to end.
  bool FollowConsole();

  PanecastDll& dll_;
  const PresentOptions& options_;
  SocketOwner listener_;
  std::list<Attendee> attendees_;
  int joined_ = 0;
  bool key_frame_wanted_ = false;
  uint32_t packets_sent_ = 0;
  uint32_t key_frames_sent_ = 0;
  uint64_t bytes_sent_ = 0;  // per attendee: what one of them received
  ConsoleReader console_;
  WSAEVENT network_;  // signalled by every socket's activity
};

void Presenter::Wait(DWORD ms) {
  HANDLE waits[2] = {network_, console_.event()};
  const DWORD count = waits[1] ? 2 : 1;
  MsgWaitForMultipleObjects(count, waits, FALSE, ms, QS_ALLINPUT);
  WSAResetEvent(network_);
  MSG msg;
  while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
    TranslateMessage(&msg);
    DispatchMessageA(&msg);
  }
}

bool Presenter::SetUp() {
  if (!dll_.InitializePresent()) {
    std::fprintf(stderr, "present: the library could not create a presenter\n");
    return false;
  }
  if (options_.depth && !dll_.SetBitDepth(options_.depth)) {
    std::fprintf(stderr, "present: the library refused depth %u\n", options_.depth);
    return false;
  }
  if (options_.key_interval_set) dll_.SetKeyInterval(options_.key_interval);
  if (!options_.share_pids.empty())
    dll_.SetCaptureProcess(options_.share_pids.data(),
                           static_cast<uint32_t>(options_.share_pids.size()));
  if (options_.grant != RemoteGrant::kNone) {
    const uint32_t status = options_.grant == RemoteGrant::kControl ? 1 : 4;
    if (!dll_.SetRemoteControlStatus(status,
                                     reinterpret_cast<const uint8_t*>(options_.grant_id.data()),
                                     static_cast<uint32_t>(options_.grant_id.size()))) {
      std::fprintf(stderr, "present: the library refused to grant remote control\n");
      return false;
    }
  }
  return true;
}

void Presenter::AcceptNewcomers() {
  for (;;) {
    SocketOwner s(accept(listener_.get(), nullptr, nullptr));
    if (!s.valid()) return;
    if (!MakeNonBlocking(s.get()) ||
        WSAEventSelect(s.get(), network_, FD_READ | FD_WRITE | FD_CLOSE) != 0)
      continue;
    if (attendees_.size() + 1 >= FD_SETSIZE) {  // select() watches at most FD_SETSIZE sockets
      std::fprintf(stderr, "attendee refused: %u are already watching\n",
                   static_cast<unsigned>(attendees_.size()));
      continue;
    }
    attendees_.emplace_back(++joined_, std::move(s));
    key_frame_wanted_ = true;
    std::printf("attendee %d joined\n", joined_);
    std::fflush(stdout);
  }
}

void Presenter::Serve(Attendee& a, const fd_set& readable, const fd_set& writable) {
  if (FD_ISSET(a.link.socket(), &writable)) a.link.Flush();
  if (a.link.failed() || !FD_ISSET(a.link.socket(), &readable) || !a.link.Receive()) return;
  Frame frame;
  // The link takes only an attendee's frames. A key-frame request comes from a relay with
  // a newcomer, or one that fell behind. A hello or a relay's token needs nothing here:
  // the library checks each command's id against the grant.
  while (a.link.Next(&frame)) {
    if (frame.type == FrameType::kCommand)
      dll_.DispatchRCCommand(frame.payload, frame.length);
    else if (frame.type == FrameType::kKeyFrameRequest)
      key_frame_wanted_ = true;
  }
  if (!a.link.Malformed()) a.link.CutShort();
}

void Presenter::SendToAll(const uint8_t* data, uint32_t length,
                          const std::vector<Attendee*>& to) {
  for (Attendee* a : to)
    if (!a->link.failed()) a->link.Send(FrameType::kPacket, data, length);
  if (!to.empty()) bytes_sent_ += length;
}

void Presenter::CaptureAndSend() {
  uint8_t* packet = nullptr;
  uint32_t length = 0, bands = 0;
  uint8_t key_frame = key_frame_wanted_ ? 1 : 0;
  // False: the foreground window moved mid-capture; the next tick tries again.
  if (!dll_.CaptureDesktop(&packet, &length, &key_frame, &bands) || !packet) return;
  if (key_frame) key_frame_wanted_ = false;

  std::vector<Attendee*> to;
  for (Attendee& a : attendees_) {
    if (a.awaiting_key_frame && !key_frame) continue;
    a.awaiting_key_frame = false;
    to.push_back(&a);
  }
  if (options_.pieces && bands) {
    for (uint32_t i = 0; i < bands; ++i) {
      uint8_t* piece = nullptr;
      uint32_t piece_length = 0;
      if (!dll_.RetrieveSmallPacket(&piece, &piece_length, packet, length, i)) {
        std::fprintf(stderr, "present: the library could not cut piece %u of %u\n", i, bands);
        break;
      }
      SendToAll(piece, piece_length, to);
    }
  } else {
    SendToAll(packet, length, to);
  }
  if (to.empty()) return;
  ++packets_sent_;
  if (key_frame) ++key_frames_sent_;
}

bool Presenter::FollowConsole() {
  std::string line, error;
  while (console_.Next(&line)) {
    ConsoleCommand command;
    if (!ParseConsoleCommand(line, true, &command, &error)) {
      std::fprintf(stderr, "present: %s\n", error.c_str());
      continue;
    }
    if (command.verb == ConsoleVerb::kQuit) return false;
    // The library starts the new sharing with a key frame.
    dll_.SetCaptureProcess(command.numbers.data(), static_cast<uint32_t>(command.numbers.size()));
    if (command.numbers.empty()) {
      std::printf("sharing the whole screen\n");
    } else {
      std::printf("sharing the windows of process");
      for (uint32_t pid : command.numbers) std::printf(" %u", pid);
      std::printf("\n");
    }
    std::fflush(stdout);
  }
  return true;
}

void Presenter::DropGone() {
  for (auto it = attendees_.begin(); it != attendees_.end();) {
    if (it->link.failed() && it->link.reset_by_peer()) {
      // An attendee that closes while packets are on their way resets the connection.
      std::printf("attendee %d left (%s)\n", it->number, it->link.failure().c_str());
    } else if (it->link.failed()) {
      std::fprintf(stderr, "attendee %d dropped: %s\n", it->number, it->link.failure().c_str());
    } else if (it->link.closed()) {
      std::printf("attendee %d left\n", it->number);
    } else {
      ++it;
      continue;
    }
    it = attendees_.erase(it);
  }
  std::fflush(stdout);
}

void Presenter::FlushBeforeClosing() {
  const DWORD start = GetTickCount();
  for (;;) {
    fd_set writable;
    FD_ZERO(&writable);
    for (Attendee& a : attendees_)
      if (!a.link.failed() && a.link.HasBacklog()) FD_SET(a.link.socket(), &writable);
    if (!writable.fd_count || GetTickCount() - start > kClosingGraceMs) return;
    timeval wait = {0, 100 * 1000};
    select(0, nullptr, &writable, nullptr, &wait);
    for (Attendee& a : attendees_)
      if (FD_ISSET(a.link.socket(), &writable)) a.link.Flush();
  }
}

int Presenter::Run() {
  std::string error;
  listener_ = ListenOn(options_.listen_address, options_.port, &error);
  if (!listener_.valid()) {
    std::fprintf(stderr, "present: cannot listen on %s:%u: %s\n", options_.listen.c_str(),
                 options_.port, error.c_str());
    return kExitFailure;
  }
  if (network_ == WSA_INVALID_EVENT || WSAEventSelect(listener_.get(), network_, FD_ACCEPT) != 0) {
    std::fprintf(stderr, "present: cannot watch the connections: %s\n",
                 DescribeSocketError(WSAGetLastError()).c_str());
    return kExitFailure;
  }
  if (!SetUp()) return kExitFailure;
  std::printf("presenting on %s:%u\n", options_.listen.c_str(), options_.port);
  std::fflush(stdout);

  const DWORD period = 1000 / options_.rate;
  DWORD next_capture = GetTickCount();
  while (!options_.frames || packets_sent_ < options_.frames) {
    fd_set readable, writable;
    FD_ZERO(&readable);
    FD_ZERO(&writable);
    FD_SET(listener_.get(), &readable);
    for (Attendee& a : attendees_) {
      FD_SET(a.link.socket(), &readable);
      if (a.link.HasBacklog()) FD_SET(a.link.socket(), &writable);
    }
    const DWORD now = GetTickCount();
    Wait(static_cast<LONG>(next_capture - now) > 0 ? next_capture - now : 0);
    // Which sockets are ready, now that something woke us or the capture is due.
    timeval no_wait = {0, 0};
    if (select(0, &readable, &writable, nullptr, &no_wait) == SOCKET_ERROR) {
      std::fprintf(stderr, "present: %s\n", DescribeSocketError(WSAGetLastError()).c_str());
      return kExitFailure;
    }
    if (!FollowConsole()) break;
    if (FD_ISSET(listener_.get(), &readable)) AcceptNewcomers();
    for (Attendee& a : attendees_) Serve(a, readable, writable);
    DropGone();

    if (static_cast<LONG>(GetTickCount() - next_capture) >= 0) {
      next_capture += period;
      // After a stall, keep the rate instead of capturing in a burst to catch up.
      if (static_cast<LONG>(GetTickCount() - next_capture) > 0) next_capture = GetTickCount() + period;
      if (!attendees_.empty()) CaptureAndSend();  // nobody watching: nothing to capture for
      DropGone();
    }
  }
  FlushBeforeClosing();
  std::printf("presented %u packets: %u key frames, %u difference frames, %llu bytes",
              packets_sent_, key_frames_sent_, packets_sent_ - key_frames_sent_,
              static_cast<unsigned long long>(bytes_sent_));
  if (packets_sent_)
    std::printf(", %llu bytes per packet",
                static_cast<unsigned long long>(bytes_sent_ / packets_sent_));
  std::printf("\n");
  return kExitOk;
}

}  // namespace

int RunPresenter(PanecastDll& dll, const PresentOptions& options) {
  WinsockSession winsock;
  if (!winsock.ok()) {
    std::fprintf(stderr, "present: Winsock could not be started\n");
    return kExitFailure;
  }
  Presenter presenter(dll, options);
  return presenter.Run();
}

}  // namespace panecast_client
