// The attending side: shows the presenter's screen in a window of its own, applying
// every packet on the window's thread, and sends remote-control commands back.
#include <cstdio>
#include <memory>

#include "client_commands.h"
#include "console_reader.h"
#include "display_window.h"
#include "frame_stats.h"
#include "packet/packet_layout.h"
#include "peer_link.h"

namespace panecast_client {

namespace {

// Why the session ended; picks the exit code and its one line on stderr.
struct Outcome {
  int code;
  std::string message;  // empty: success
};

class AttendeeSession {
 public:
  AttendeeSession(PanecastDll& dll, const AttendOptions& options) : dll_(dll), options_(options) {}
  ~AttendeeSession() { dll_.DestroyAttendee(); }
  AttendeeSession(const AttendeeSession&) = delete;
  AttendeeSession& operator=(const AttendeeSession&) = delete;

  Outcome Run();

 private:
  static void __cdecl OnCommand(const uint8_t* command, uint32_t length, uint32_t self);
  Outcome Attend();
  Outcome ApplyReceived();
  void Apply(Frame& frame);
  // False when the console asked the session to end.
  bool FollowConsole();
  bool Done() const { return options_.frames && frames_shown_ >= options_.frames; }

  PanecastDll& dll_;
  const AttendOptions& options_;
  DisplayWindow window_;
  std::unique_ptr<PeerLink> link_;
  uint32_t packets_ = 0;
  uint32_t frames_shown_ = 0;
  FrameStats stats_;
  ConsoleReader console_;
};

void __cdecl AttendeeSession::OnCommand(const uint8_t* command, uint32_t length, uint32_t self) {
  auto* session = reinterpret_cast<AttendeeSession*>(static_cast<uintptr_t>(self));
  // A failed send is noticed, and reported, by the session's loop.
  if (session->link_ && !session->link_->failed())
    session->link_->Send(FrameType::kCommand, command, length);
}

void AttendeeSession::Apply(Frame& frame) {
  if (packets_++ == 0) {
    std::printf("first packet: %s frame %u\n", dll_.IsKeyFrame(frame.payload) ? "key" : "difference",
                dll_.GetFrameSeq(frame.payload));
    std::fflush(stdout);
  }
  // The library may reorder the packet's bytes, so the flag is read first.
  const bool frame_ends = !(frame.payload[panecast::hdr::kFlags] & panecast::kFlagMorePieces);
  stats_.Add(frame.payload, frame.length);
  dll_.ShowDesktop(frame.payload, frame.length);
  if (frame_ends) ++frames_shown_;
}

Outcome AttendeeSession::ApplyReceived() {
  const bool alive = link_->Receive();
  Frame frame;
  while (!Done() && link_->Next(&frame)) Apply(frame);  // the link takes share packets alone
  if (Done()) return {kExitOk, ""};
  if (link_->Malformed()) return {kExitMalformed, link_->failure()};
  if (!alive || link_->CutShort())
    return {kExitPeerDropped, "presenter dropped: " + link_->failure()};
  if (link_->closed()) {
    if (options_.frames)
      return {kExitPeerDropped, "presenter ended the share after " +
                                    std::to_string(frames_shown_) + " of " +
                                    std::to_string(options_.frames) + " frames"};
    return {kExitOk, ""};
  }
  if (!link_->Flush()) return {kExitPeerDropped, "presenter dropped: " + link_->failure()};
  return {-1, ""};
}

bool AttendeeSession::FollowConsole() {
  std::string line, error;
  while (console_.Next(&line)) {
    ConsoleCommand command;
    if (!ParseConsoleCommand(line, false, &command, &error)) {
      std::fprintf(stderr, "attend: %s\n", error.c_str());
      continue;
    }
    if (command.verb == ConsoleVerb::kQuit) return false;
    // The same messages the user's hand brings, so the library builds the same commands
    // from them.
    if (command.verb == ConsoleVerb::kType) {
      for (const uint32_t key : command.numbers) {
        PostMessageA(window_.hwnd(), WM_KEYDOWN, key, 1);
        PostMessageA(window_.hwnd(), WM_KEYUP, key, 0xC0000001);  // released, was down
      }
      continue;
    }
    const LPARAM point = MAKELPARAM(command.numbers[0], command.numbers[1]);
    PostMessageA(window_.hwnd(), WM_MOUSEMOVE, 0, point);
    PostMessageA(window_.hwnd(), WM_LBUTTONDOWN, MK_LBUTTON, point);
    PostMessageA(window_.hwnd(), WM_LBUTTONUP, 0, point);
  }
  return true;
}

Outcome AttendeeSession::Run() {
  Outcome outcome = Attend();
  std::printf("received %s\n", stats_.Summary().c_str());
  std::fflush(stdout);
  if (outcome.code == kExitOk && !options_.dump.empty() &&
      !DumpClientArea(window_.hwnd(), options_.dump))
    return {kExitFailure, "cannot write " + options_.dump};
  return outcome;
}

Outcome AttendeeSession::Attend() {
  std::string error;
  SocketOwner socket = ConnectTo(options_.host, options_.port, &error);
  if (!socket.valid())
    return {kExitRefused, "cannot connect to " + options_.host + ":" +
                              std::to_string(options_.port) + ": " + error};
  link_.reset(new PeerLink(std::move(socket), FrameSender::kPresenter));
  // A relay between us and the presenter passes on only commands carrying this id.
  if (!link_->Send(FrameType::kHello, reinterpret_cast<const uint8_t*>(options_.id.data()),
                   static_cast<uint32_t>(options_.id.size())))
    return {kExitPeerDropped, "presenter dropped: " + link_->failure()};

  if (!window_.Create("panecast attendee " + options_.id, options_.window))
    return {kExitFailure, "the display window could not be created"};
  if (!dll_.InitializeAttendee()) return {kExitFailure, "the library could not create an attendee"};
  dll_.SetDisplayWnd(window_.hwnd());
  if (!dll_.SetAttendeeUserID(reinterpret_cast<const uint8_t*>(options_.id.data()),
                              static_cast<uint32_t>(options_.id.size())))
    return {kExitFailure, "the library refused the attendee id"};
  dll_.SetRetrieveRCCProc(&AttendeeSession::OnCommand,
                          static_cast<uint32_t>(reinterpret_cast<uintptr_t>(this)));

  // Socket readiness and window messages wake the same wait, so packets are applied on
  // the thread that owns the window.
  WSAEVENT event = WSACreateEvent();
  if (event == WSA_INVALID_EVENT ||
      WSAEventSelect(link_->socket(), event, FD_READ | FD_WRITE | FD_CLOSE) != 0)
    return {kExitFailure, "cannot watch the connection: " + DescribeSocketError(WSAGetLastError())};
  struct EventOwner {
    WSAEVENT e;
    ~EventOwner() { WSACloseEvent(e); }
  } event_owner{event};

  HANDLE waits[2] = {event, console_.event()};
  const DWORD wait_count = waits[1] ? 2 : 1;
  for (;;) {
    const DWORD woke = MsgWaitForMultipleObjects(wait_count, waits, FALSE, INFINITE, QS_ALLINPUT);
    if (woke == WAIT_OBJECT_0) WSAResetEvent(event);
    if (!FollowConsole()) return {kExitOk, ""};
    MSG msg;
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
      if (msg.message == WM_QUIT) return {kExitOk, ""};  // the user closed the window
      TranslateMessage(&msg);
      DispatchMessageA(&msg);
    }
    Outcome outcome = ApplyReceived();
    if (outcome.code >= 0) return outcome;
  }
}

}  // namespace

int RunAttendee(PanecastDll& dll, const AttendOptions& options) {
  WinsockSession winsock;
  if (!winsock.ok()) {
    std::fprintf(stderr, "attend: Winsock could not be started\n");
    return kExitFailure;
  }
  AttendeeSession session(dll, options);
  const Outcome outcome = session.Run();
  if (!outcome.message.empty()) std::fprintf(stderr, "attend: %s\n", outcome.message.c_str());
  return outcome.code;
}

}  // namespace panecast_client
