// Standard input read on a thread of its own, so that the session loops, which wait on
// sockets and window messages, take whole command lines without blocking on the console.
#pragma once

#include <windows.h>

#include <memory>
#include <string>

namespace panecast_client {

class ConsoleReader {
 public:
  ConsoleReader();
  ~ConsoleReader();
  ConsoleReader(const ConsoleReader&) = delete;
  ConsoleReader& operator=(const ConsoleReader&) = delete;

  // Signalled while read lines wait; null when the reading thread could not start.
  HANDLE event() const;
  // The oldest waiting line, without its line end; false when none waits.
  bool Next(std::string* line);

  struct Shared;

 private:
  // Shared with the reading thread, which may outlive this object blocked in a read.
  std::shared_ptr<Shared> shared_;
};

}  // namespace panecast_client
