// Annotation overlay exports; they need neither a presenter nor an attendee.
#include "panecast_api.h"
#include "remote/annotate_session.h"

extern "C" {

PANECAST_EXPORTS(PANECAST_DECLARE)

HWND __cdecl ShowAnnotate(void) {
  panecast::RegisterAnnotateClasses();
  if (HWND tool = panecast::Annotate().tool) return tool;
  return panecast::CreateAnnotateTool();
}

void __cdecl CloseAnnotate(void) { panecast::CloseAnnotateSession(); }

}  // extern "C"
