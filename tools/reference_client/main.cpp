// Reference conference client. It binds panecast.dll by name, as any client does.
//
//   panecast_client info     the library's version and its exports, a presenter's life cycle
//   panecast_client present  share this screen with attendees connecting over TCP
//   panecast_client attend   watch a presenter's screen in a window of our own
// The options of present and attend are listed in client_options.h.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "client_commands.h"

using namespace panecast_client;

namespace {

const char kUsage[] =
    "usage: panecast_client info\n"
    "       panecast_client present --port N [--listen ADDRESS] [--rate FPS]\n"
    "                       [--depth 8|16|24|32] [--key-interval K] [--share-pid PID ...]\n"
    "                       [--pieces] [--grant ID | --pointer ID] [--frames N]\n"
    "  --listen: where attendees connect; 127.0.0.1 by default, so only this machine's\n"
    "            programs can attend; 0.0.0.0 (every interface) or this machine's address\n"
    "            lets a relay on another machine take the share\n"
    "       panecast_client attend --port N --id ID [--host 127.0.0.1] [--frames N]\n"
    "                       [--dump FILE] [--window X,Y,W,H]\n"
    "While running, each line on standard input is a command:\n"
    "  present: share PID ... (only those processes' windows), share (the whole screen), quit\n"
    "  attend:  click X Y (a left click at that point of the window),\n"
    "           type WORD (the keys of its letters and digits, pressed on the window), quit\n";

}  // namespace

int main(int argc, char** argv) {
  const std::string command = argc > 1 ? argv[1] : "info";
  const std::vector<std::string> args(argv + (argc > 1 ? 2 : 1), argv + argc);
  PresentOptions present;
  AttendOptions attend;
  std::string error;
  bool parsed = false;
  if (command == "info")
    parsed = args.empty();
  else if (command == "present")
    parsed = ParsePresentOptions(args, &present, &error);
  else if (command == "attend")
    parsed = ParseAttendOptions(args, &attend, &error);
  if (!parsed) {
    if (!error.empty()) std::fprintf(stderr, "panecast_client %s: %s\n", command.c_str(), error.c_str());
    std::fputs(kUsage, stderr);
    return kExitUsage;
  }

  PanecastDll dll;
  if (!dll.Load()) {
    std::fprintf(stderr, "panecast.dll: %s\n",
                 dll.module ? ("missing exports: " + dll.missing).c_str() : "cannot be loaded");
    dll.Unload();
    return kExitFailure;
  }
  int rc = kExitUsage;
  if (command == "info")
    rc = RunInfo(dll);
  else if (command == "present")
    rc = RunPresenter(dll, present);
  else
    rc = RunAttendee(dll, attend);
  dll.Unload();
  return rc;
}
