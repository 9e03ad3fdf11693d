// Attendee exports: each one works on the process's one attendee, or reports failure.
#include <new>

#include "attendee/attendee.h"
#include "library_state.h"
#include "panecast_api.h"

using panecast::Attendee;
using panecast::Library;

extern "C" {

PANECAST_EXPORTS(PANECAST_DECLARE)

void* __cdecl InitializeAttendee(void) {
  DestroyAttendee();
  Library().attendee = new (std::nothrow) Attendee();
  return Library().attendee;
}

void __cdecl DestroyAttendee(void) {
  delete Library().attendee;
  Library().attendee = nullptr;
}

void __cdecl SetDisplayWnd(HWND window) {
  if (Attendee* a = Library().attendee) a->AttachWindow(window);
}

BOOL __cdecl ShowDesktop(uint8_t* packet, uint32_t length) {
  Attendee* a = Library().attendee;
  if (!a) return FALSE;
  // A malformed packet is dropped inside; the export reports only that an attendee exists.
  a->decoder().Apply(*a, packet, length);
  return TRUE;
}

void __cdecl SetDrawAllPacketOnce(uint32_t on) {
  if (Attendee* a = Library().attendee) a->set_draw_all_once(on != 0);
}

BOOL __cdecl SetAttendeeUserID(const uint8_t* id, uint32_t length) {
  Attendee* a = Library().attendee;
  return a && a->SetOwnId(id, length);
}

void __cdecl SetRetrieveRCCProc(PanecastCommandProc proc, uint32_t value) {
  if (Attendee* a = Library().attendee) a->SetCommandProc(proc, value);
}

BOOL __cdecl GetRemoteControlStatus(uint8_t* state, uint8_t* buffer, uint32_t* size) {
  Attendee* a = Library().attendee;
  return a && a->GetRemoteControlStatus(state, buffer, size);
}

}  // extern "C"
