// Process-wide state of the library: the one presenter, the one attendee, and the
// library's own module handle (the input hooks are installed with it).
#pragma once

#include <windows.h>

namespace panecast {

class Presenter;
class Attendee;

struct LibraryState {
  Presenter* presenter = nullptr;
  Attendee* attendee = nullptr;
  HMODULE module = nullptr;
};

LibraryState& Library();

}  // namespace panecast
