// Remote-control exports of the presenter.
#include "library_state.h"
#include "panecast_api.h"
#include "presenter/presenter.h"
#include "shared_section.h"

using panecast::Library;
using panecast::Presenter;

extern "C" {

PANECAST_EXPORTS(PANECAST_DECLARE)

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

}  // extern "C"
