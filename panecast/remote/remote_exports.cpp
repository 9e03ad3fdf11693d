// Remote-control exports of the presenter: granting and withdrawing control, and
// replaying the controlling attendee's commands.
#include "library_state.h"
#include "panecast_api.h"
#include "presenter/presenter.h"
#include "remote/input_hooks.h"
#include "remote/pointer_indicator.h"
#include "remote/rc_command.h"
#include "remote/rc_replay.h"
#include "shared_section.h"

using namespace panecast;

namespace {

// Where the dot appears when pointer mode starts: near the top-right corner.
constexpr int kIndicatorRightInset = 100;
constexpr int kIndicatorTop = 80;

void SetSharedStatus(SharedRemoteStatus status) { SharedSet(kSharedRemoteStatus, status); }

// Systems of the 95/98/Me family pin the cursor while controlled (see the mouse hook);
// every change of control starts from where the cursor is now, unpinned.
void ReleasePinnedCursor() {
  if (!SharedGet(kSharedWin9xFamily)) return;
  POINT here;
  if (GetCursorPos(&here)) {
    SharedSet(kSharedSavedCursorX, uint32_t(here.x));
    SharedSet(kSharedSavedCursorY, uint32_t(here.y));
  }
  ClipCursor(nullptr);
}

void ReplayPointerMode(const RcCommand& c) {
  if (c.message == kRcMouseMove)
    MovePointerIndicator(c.x, c.y);
  else if (c.message == kRcLeftDown)
    FlashPointerIndicator();
}

}  // namespace

extern "C" {

PANECAST_EXPORTS(PANECAST_DECLARE)

void __cdecl DispatchRCCommand(const uint8_t* command, uint32_t length) {
  Presenter* p = Library().presenter;
  if (!p) return;
  uint8_t state = p->remote_state();
  if (state != RC_CONTROL && state != RC_POINTER) return;
  RcCommand c;
  if (!ParseRcCommand(command, length, &c)) return;
  if (!c.IdEquals(p->controller_id(), p->controller_id_length())) return;
  if (c.kind == kRcMouseCommand && state == RC_POINTER) {
    ReplayPointerMode(c);
  } else if (c.kind == kRcMouseCommand) {
    MouseReplay m = MouseReplayFor(c, p->mouse_scale_x(), p->mouse_scale_y());
    mouse_event(m.flags, DWORD(m.x), DWORD(m.y), m.data, INJECTED_INPUT_MARK);
  } else if (state == RC_CONTROL) {
    KeyReplay k = KeyReplayFor(c);
    keybd_event(k.virtual_key, k.scan_code, k.flags, INJECTED_INPUT_MARK);
  }
}

BOOL __cdecl SetRemoteControlStatus(uint32_t status, const uint8_t* id, uint32_t id_length) {
  ReleasePinnedCursor();
  uint8_t state = uint8_t(status);
  if (state == kLocalEndOfControl) {
    // The hooks report the local user's end; the presenter learns it at the next capture.
    if (SharedGet(kSharedRemoteStatus) != kRemoteStatusControlled) return FALSE;
    SetSharedStatus(kRemoteStatusEndedLocally);
    RemoveInputHooks();
    return TRUE;
  }
  Presenter* p = Library().presenter;
  if (!p || !p->RecordRemoteControl(state, id, id_length)) return FALSE;
  if (state == RC_POINTER) {
    MovePointerIndicator(GetSystemMetrics(SM_CXSCREEN) - kIndicatorRightInset, kIndicatorTop);
    SetSharedStatus(kRemoteStatusIdle);
    RemoveInputHooks();
    return TRUE;
  }
  ClosePointerIndicator();
  if (state == RC_CONTROL) {
    SetSharedStatus(kRemoteStatusControlled);
    InstallInputHooks();
  } else {
    SetSharedStatus(kRemoteStatusIdle);
    RemoveInputHooks();
  }
  return TRUE;
}

}  // extern "C"
