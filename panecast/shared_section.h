// The library's shared data section: eight 32-bit words that every process which loads
// the library sees. The input hooks run inside other processes and share nothing else
// with the presenter; the words are plain loads and stores.
#pragma once

#include <cstdint>

namespace panecast {

enum SharedWord {
  kSharedKeyboardLowLevelHook = 0,
  kSharedMouseLowLevelHook = 1,
  kSharedKeyboardHook = 2,
  kSharedMouseHook = 3,
  kSharedRemoteStatus = 4,  // 0 idle, 1 controlled, 2 ended locally, not yet reported
  kSharedSavedCursorX = 5,
  kSharedSavedCursorY = 6,
  kSharedWin9xFamily = 7,   // 1 on the Windows 95/98/Me family
  kSharedWordCount = 8,
};

enum SharedRemoteStatus : uint32_t {
  kRemoteStatusIdle = 0,
  kRemoteStatusControlled = 1,
  kRemoteStatusEndedLocally = 2,
};

extern volatile uint32_t g_shared_words[kSharedWordCount];

inline uint32_t SharedGet(SharedWord w) { return g_shared_words[w]; }
inline void SharedSet(SharedWord w, uint32_t v) { g_shared_words[w] = v; }

}  // namespace panecast
