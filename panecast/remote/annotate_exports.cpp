// Annotation overlay exports; they need neither a presenter nor an attendee.
#include "panecast_api.h"

extern "C" {

PANECAST_EXPORTS(PANECAST_DECLARE)

HWND __cdecl ShowAnnotate(void) { return nullptr; }  // the overlay is not built yet

void __cdecl CloseAnnotate(void) {}

}  // extern "C"
