// Presenter exports and the packet accessors. Each export checks for its object and
// hands the work to it; failure crosses this boundary only as false, 0 or null.
#include <new>

#include "library_state.h"
#include "packet/packet_reader.h"
#include "panecast_api.h"
#include "presenter/presenter.h"
#include "shared_section.h"

using panecast::Library;
using panecast::Presenter;

extern "C" {

PANECAST_EXPORTS(PANECAST_DECLARE)

void* __cdecl InitializePresent(void) {
  // Any earlier presenter is destroyed first, so calling this twice leaves only one; with
  // std::nothrow a failed allocation returns null instead of throwing across the C boundary.
  DestroyPresent();
  Library().presenter = new (std::nothrow) Presenter();
  return Library().presenter;
}

void __cdecl DestroyPresent(void) {
  if (!Library().presenter) return;
  // Remote control is put back to RC_IDLE with no controller id while the presenter still exists,
  // before it is deleted.
  SetRemoteControlStatus(panecast::RC_IDLE, nullptr, 0);
  delete Library().presenter;
  // Cleared so later exports find no presenter and return early, and a second DestroyPresent does
  // nothing.
  Library().presenter = nullptr;
}

void __cdecl SetCaptureProcess(const uint32_t* process_ids, uint32_t count) {
  if (Presenter* p = Library().presenter) p->SetSharedProcesses(process_ids, count);
}

BOOL __cdecl CaptureDesktop(uint8_t** packet, uint32_t* length, uint8_t* key_frame,
                            uint32_t* band_count) {
  Presenter* p = Library().presenter;
  if (!p || !packet || !length || !key_frame) return FALSE;
  // An end of control recorded in the shared section is taken once: the shared value goes back to
  // idle and the presenter's state becomes RC_ENDED before this capture.
  if (panecast::SharedGet(panecast::kSharedRemoteStatus) == panecast::kRemoteStatusEndedLocally) {
    panecast::SharedSet(panecast::kSharedRemoteStatus, panecast::kRemoteStatusIdle);
    p->set_remote_state(panecast::RC_ENDED);
  }
  panecast::CaptureResult result;
  // *key_frame is read and written: nonzero on entry asks for a key frame.
  if (!p->Capture(*key_frame != 0, &result)) {
    *packet = nullptr;
    return FALSE;
  }
  *packet = const_cast<uint8_t*>(result.packet);
  *length = result.length;
  // When the capture succeeds without a packet, TRUE is still returned with *packet null, and
  // *key_frame keeps the caller's request.
  if (result.packet) *key_frame = result.key_frame ? 1 : 0;
  if (band_count) *band_count = result.band_count;
  return TRUE;
}

BOOL __cdecl RetrieveSmallPacket(uint8_t** piece, uint32_t* piece_length, const uint8_t* packet,
                                 uint32_t buffer_size, uint32_t index) {
  Presenter* p = Library().presenter;
  if (!p || !piece || !piece_length) return FALSE;
  const uint8_t* built = nullptr;
  if (!p->RetrievePiece(packet, buffer_size, index, &built, piece_length)) return FALSE;
  *piece = const_cast<uint8_t*>(built);
  return TRUE;
}

void __cdecl SetKeyInterval(uint32_t interval) {
  if (Presenter* p = Library().presenter) p->set_key_interval(interval);
}

BOOL __cdecl SetBitDepth(uint32_t bits) {
  Presenter* p = Library().presenter;
  return p && p->SetDepth(bits);
}

// The header accessors need no presenter; a null packet gives 0, and either byte order is read
// correctly.
uint32_t __cdecl GetFrameSeq(const uint8_t* packet) { return panecast::PacketFrameSeq(packet); }

uint32_t __cdecl GetPresentTime(const uint8_t* packet) {
  return panecast::PacketPresentTime(packet);
}

uint32_t __cdecl IsKeyFrame(const uint8_t* packet) {
  return panecast::PacketIsKeyFrame(packet) ? 1 : 0;
}

}  // extern "C"
