/*
 * Holds the single LibraryState, built on the first call of Library().
 */
#include "library_state.h"

namespace panecast {

LibraryState& Library() {
  static LibraryState state;
  return state;
}

}  // namespace panecast
