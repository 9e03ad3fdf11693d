// The 22 exports. Each one checks for its object and hands the work to it; no exception
// or failure crosses this boundary other than as false, 0 or null.
#include <new>

#include "attendee/attendee.h"
#include "library_state.h"
#include "packet/packet_reader.h"
#include "panecast_api.h"
#include "presenter/presenter.h"
#include "shared_section.h"

using panecast::Attendee;
using panecast::Library;
using panecast::Presenter;

extern "C" {

PANECAST_EXPORTS(PANECAST_DECLARE)

void* __cdecl InitializePresent(void) {
  DestroyPresent();
  Library().presenter = new (std::nothrow) Presenter();
  return Library().presenter;
}

void __cdecl DestroyPresent(void) {
  if (!Library().presenter) return;
  SetRemoteControlStatus(panecast::RC_IDLE, nullptr, 0);
  delete Library().presenter;
  Library().presenter = nullptr;
}

void __cdecl SetCaptureProcess(const uint32_t* process_ids, uint32_t count) {
  if (Presenter* p = Library().presenter) p->SetSharedProcesses(process_ids, count);
}

BOOL __cdecl CaptureDesktop(uint8_t** /*packet*/, uint32_t* /*length*/, uint8_t* /*key_frame*/,
                            uint32_t* /*band_count*/) {
  Presenter* p = Library().presenter;
  if (!p) return FALSE;
  if (panecast::SharedGet(panecast::kSharedRemoteStatus) == panecast::kRemoteStatusEndedLocally) {
    panecast::SharedSet(panecast::kSharedRemoteStatus, panecast::kRemoteStatusIdle);
    p->set_remote_state(panecast::RC_ENDED);
  }
  return FALSE;  // screen capture is not built yet
}

BOOL __cdecl RetrieveSmallPacket(uint8_t** /*piece*/, uint32_t* /*piece_length*/,
                                 const uint8_t* /*packet*/, uint32_t /*buffer_size*/,
                                 uint32_t /*index*/) {
  return FALSE;  // packet pieces are not built yet
}

void __cdecl SetKeyInterval(uint32_t interval) {
  if (Presenter* p = Library().presenter) p->set_key_interval(interval);
}

BOOL __cdecl SetBitDepth(uint32_t bits) {
  Presenter* p = Library().presenter;
  return p && p->SetDepth(bits);
}

void __cdecl DispatchRCCommand(const uint8_t* /*command*/, uint32_t /*length*/) {}

BOOL __cdecl SetRemoteControlStatus(uint32_t status, const uint8_t* id, uint32_t id_length) {
  uint8_t state = uint8_t(status);
  if (state == 0xFF) {
    if (panecast::SharedGet(panecast::kSharedRemoteStatus) != panecast::kRemoteStatusControlled)
      return FALSE;
    panecast::SharedSet(panecast::kSharedRemoteStatus, panecast::kRemoteStatusEndedLocally);
    return TRUE;
  }
  Presenter* p = Library().presenter;
  if (!p || !p->RecordRemoteControl(state, id, id_length)) return FALSE;
  panecast::SharedSet(panecast::kSharedRemoteStatus, state == panecast::RC_CONTROL
                                                         ? panecast::kRemoteStatusControlled
                                                         : panecast::kRemoteStatusIdle);
  return TRUE;
}

uint32_t __cdecl GetFrameSeq(const uint8_t* packet) { return panecast::PacketFrameSeq(packet); }

uint32_t __cdecl GetPresentTime(const uint8_t* packet) {
  return panecast::PacketPresentTime(packet);
}

uint32_t __cdecl IsKeyFrame(const uint8_t* packet) {
  return panecast::PacketIsKeyFrame(packet) ? 1 : 0;
}

void* __cdecl InitializeAttendee(void) {
  DestroyAttendee();
  Library().attendee = new (std::nothrow) Attendee();
  return Library().attendee;
}

void __cdecl DestroyAttendee(void) {
  delete Library().attendee;
  Library().attendee = nullptr;
}

void __cdecl SetDisplayWnd(HWND /*window*/) {}

BOOL __cdecl ShowDesktop(uint8_t* /*packet*/, uint32_t /*length*/) {
  return FALSE;  // packet decoding is not built yet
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

HWND __cdecl ShowAnnotate(void) { return nullptr; }  // the overlay is not built yet

void __cdecl CloseAnnotate(void) {}

}  // extern "C"
