// The exported interface of panecast.dll, as a client binds it: plain names, C linkage,
// caller-cleans (cdecl) convention. Function-pointer types are given for GetProcAddress.
#pragma once

#include <windows.h>
#include <stdint.h>

extern "C" {

// Command callback: command bytes, their length, the value given to SetRetrieveRCCProc.
typedef void(__cdecl* PanecastCommandProc)(const uint8_t* command, uint32_t length, uint32_t value);

// Lists each export once as X(return type, name, parameter list). A macro passed in as X is
// expanded for all 22 entries, so prototypes and pointer types come from one list and stay in
// step. Parameters written uint8_t * * are pointers through which the callee can hand back a
// pointer.
#define PANECAST_EXPORTS(X)                                                                    \
  X(void*, InitializePresent, (void))                                                          \
  X(void, DestroyPresent, (void))                                                              \
  X(void, SetCaptureProcess, (const uint32_t* process_ids, uint32_t count))                    \
  X(BOOL, CaptureDesktop,                                                                      \
    (uint8_t * *packet, uint32_t * length, uint8_t * key_frame, uint32_t * band_count))        \
  X(BOOL, RetrieveSmallPacket,                                                                 \
    (uint8_t * *piece, uint32_t * piece_length, const uint8_t* packet, uint32_t buffer_size,   \
     uint32_t index))                                                                          \
  X(void, SetKeyInterval, (uint32_t interval))                                                 \
  X(BOOL, SetBitDepth, (uint32_t bits))                                                        \
  X(void, DispatchRCCommand, (const uint8_t* command, uint32_t length))                        \
  X(BOOL, SetRemoteControlStatus, (uint32_t status, const uint8_t* id, uint32_t id_length))   \
  X(uint32_t, GetFrameSeq, (const uint8_t* packet))                                            \
  X(uint32_t, GetPresentTime, (const uint8_t* packet))                                         \
  X(uint32_t, IsKeyFrame, (const uint8_t* packet))                                             \
  X(void*, InitializeAttendee, (void))                                                         \
  X(void, DestroyAttendee, (void))                                                             \
  X(void, SetDisplayWnd, (HWND window))                                                        \
  X(BOOL, ShowDesktop, (uint8_t * packet, uint32_t length))                                    \
  X(void, SetDrawAllPacketOnce, (uint32_t on))                                                 \
  X(BOOL, SetAttendeeUserID, (const uint8_t* id, uint32_t length))                             \
  X(void, SetRetrieveRCCProc, (PanecastCommandProc proc, uint32_t value))                      \
  X(BOOL, GetRemoteControlStatus, (uint8_t * state, uint8_t * buffer, uint32_t * size))        \
  X(HWND, ShowAnnotate, (void))                                                                \
  X(void, CloseAnnotate, (void))

// Expanded with the list, it gives one cdecl prototype per export, for example BOOL __cdecl
// SetBitDepth (uint32_t bits);.
#define PANECAST_DECLARE(ret, name, args) ret __cdecl name args;
// Pastes Fn onto the name: SetBitDepthFn is BOOL (__cdecl*)(uint32_t bits), the type to cast the
// result of GetProcAddress to before calling it.
#define PANECAST_POINTER_TYPE(ret, name, args) typedef ret(__cdecl* name##Fn) args;
// Declares all 22 pointer types inside the extern "C" block; an entry added to the list gets its
// type here with no other change.
PANECAST_EXPORTS(PANECAST_POINTER_TYPE)

}  // extern "C"
