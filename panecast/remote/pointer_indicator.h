// The red dot that shows where the controlling attendee points, in pointer mode: an
// 18 x 18 round topmost window, owned by a hidden window, that flashes yellow on a click
// and can be dragged out of the way.
#pragma once

namespace panecast {

// Centres the dot at (x, y) in screen pixels, creating the windows that are missing.
void MovePointerIndicator(int x, int y);

// Turns the dot yellow for 300 ms. Does nothing while there is no dot.
void FlashPointerIndicator();

// Destroys the dot and its owner and unregisters their classes.
void ClosePointerIndicator();

}  // namespace panecast
