// The reference client's commands; each returns the process exit code.
#pragma once

#include "client_options.h"
#include "panecast_binding.h"

namespace panecast_client {

// Exit codes shared by the commands, so that scripts and tests can tell failures apart.
enum ExitCode {
  kExitOk = 0,
  kExitFailure = 1,       // the library or the system refused something
  kExitUsage = 2,
  kExitRefused = 3,       // nobody accepted the connection
  kExitPeerDropped = 4,   // the peer went away before we were done
  kExitMalformed = 5,     // the peer sent something that is not a frame of ours
};

int RunInfo(PanecastDll& dll);
int RunPresenter(PanecastDll& dll, const PresentOptions& options);
int RunAttendee(PanecastDll& dll, const AttendOptions& options);

}  // namespace panecast_client
