// The attendee of the two-process remote-control test, in a process of its own, driven as
// a conference client drives panecast.dll: it binds the exports by name, attaches the
// attendee to its own window, shows every packet the test sends, hands every command
// the library builds to the test at once, and tells its remote-control status
// (controller_peer_protocol.h).
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "controller_peer_protocol.h"
#include "panecast_binding.h"
#include "peer_process.h"
#include "test_window.h"

namespace {

using namespace controller_peer;

panecast_test::MessagePipe g_pipe;

// The library calls this from the display window's procedure.
void __cdecl ForwardCommand(const uint8_t* command, uint32_t length, uint32_t) {
  g_pipe.Send(kCommand, command, length);
}

void StatusReply(PanecastDll& dll, panecast_test::PeerMessage* reply) {
  uint8_t state = 0;
  uint8_t id[512];
  uint32_t size = sizeof(id);
  const bool result = dll.GetRemoteControlStatus(&state, id, &size);
  // Outside RC_CONTROL and RC_POINTER the export leaves the size as it was.
  if (!result || (state != 1 && state != 4)) size = 0;
  reply->kind = kStatus;
  reply->payload = {uint8_t(result), state, uint8_t(size), uint8_t(size >> 8),
                    uint8_t(size >> 16), uint8_t(size >> 24)};
  reply->payload.insert(reply->payload.end(), id, id + size);
}

}  // namespace

int main(int argc, char** argv) {
  int place[4] = {};
  bool parsed = argc == 6 && argv[1][0] && std::strlen(argv[1]) <= 512;
  for (int i = 0; parsed && i < 4; ++i) {
    char* end = nullptr;
    place[i] = int(std::strtol(argv[2 + i], &end, 10));
    parsed = *end == '\0';
  }
  if (!parsed || place[2] <= 0 || place[3] <= 0) {
    std::fprintf(stderr, "usage: controller_peer ID X Y W H\n");
    return 2;
  }
  PanecastDll dll;
  if (!dll.Load()) {
    std::fprintf(stderr, "controller_peer: panecast.dll: %s\n", dll.missing.c_str());
    return 3;
  }
  HWND window =
      panecast_test::CreatePeerDisplayWindow("controller", place[0], place[1], place[2], place[3]);
  const std::string id = argv[1];
  if (!window || !dll.InitializeAttendee()) {
    std::fprintf(stderr, "controller_peer: no %s\n", window ? "attendee" : "display window");
    return 3;
  }
  dll.SetDisplayWnd(window);
  dll.SetAttendeeUserID(reinterpret_cast<const uint8_t*>(id.data()), uint32_t(id.size()));
  dll.SetRetrieveRCCProc(&ForwardCommand, 0);

  g_pipe = panecast_test::PeerEnd();
  panecast_test::PeerMessage ready{kReady, std::vector<uint8_t>(4)};
  const uint32_t handle = uint32_t(reinterpret_cast<uintptr_t>(window));
  std::memcpy(ready.payload.data(), &handle, sizeof(handle));
  // Waiting for the test keeps the window served, so the messages posted to it become
  // commands meanwhile.
  const int exit_code = panecast_test::AnswerTest(
      g_pipe, "controller_peer", ready,
      [&](panecast_test::PeerMessage& message, panecast_test::PeerMessage* reply,
          std::string* failure) {
        if (message.kind == kPacket && !message.payload.empty()) {
          dll.ShowDesktop(message.payload.data(), uint32_t(message.payload.size()));
        } else if (message.kind != kAskStatus) {
          *failure = "not expected";
          return false;
        }
        // Messages already posted to the window are handled first, so that the commands
        // they bring reach the test before the status does.
        panecast_test::PumpMessages(0);
        StatusReply(dll, reply);
        return true;
      });
  dll.DestroyAttendee();
  DestroyWindow(window);
  dll.Unload();
  return exit_code;
}
