// What the attendee's decoder needs from the place the presenter's screen is shown.
//
// The decoder does the bookkeeping and the pixel work itself, in portable code: it keeps
// the frame state, the window tracker and the bitmap description, decodes tiles and
// cursor bitmaps, and XORs or copies the tiles into the composition surface, whose 32-bit
// pixels the display hands it at each key frame. The tiles of a packet that is a whole
// frame go onto the display surface in the same pass, rather than being copied there
// afterwards. The display owns the surfaces and does what needs the system: making
// cursors, drawing the cursor and the masks, and putting the picture on the window. In
// the library the attendee object is the display, over GDI; native tests and fuzzers use
// one in memory.
#pragma once

#include <cstdint>

#include "windows/pixel_picture.h"
#include "windows/screen_region.h"

namespace panecast {

struct FramePoint {
  int32_t x = 0;
  int32_t y = 0;
};

// A decoded bitmap as packets carry it: bottom-up rows padded to 4 bytes.
struct DibImage {
  const uint8_t* pixels = nullptr;
  int width = 0;
  int height = 0;
  int bits_per_pixel = 0;
  const uint32_t* palette = nullptr;  // 256 colours (blue, green, red, 0) of the key frame
};

// One packet's contribution to what is shown, in frame coordinates.
struct FrameUpdate {
  // Copied from the composition surface to the display surface: the update, less what the
  // decoder has already painted on both.
  const ScreenRegion* changed = nullptr;
  // The remote cursor is drawn on the display surface with its top-left corner here.
  bool draw_cursor = false;
  FramePoint cursor_corner;
  // When only some processes are shared: filled plain (outside every shared window) and
  // hatched (shared windows hidden by others), on the display surface and the window.
  const ScreenRegion* unshared = nullptr;
  const ScreenRegion* hidden = nullptr;
  // Copied from the display surface to the window; null when nothing goes on screen now.
  const ScreenRegion* present = nullptr;
};

class FrameDisplay {
 public:
  // Provides composition and display surfaces of width x height, forgets the cursor
  // shapes and the remote cursor, and fits the view to the new size. Surfaces of the same
  // size may be kept as they are: the decoder sets every pixel of a key frame, painting
  // its tiles and clearing the rest, so that clearing all first and painting over it
  // does not cost twice. Returns the composition surface, or null when there is no frame
  // (a size out of range, or no memory for the surfaces).
  virtual PixelPicture* BeginKeyFrame(int width, int height) = 0;
  // The display surface's pixels, the composition's size, ready to be written directly
  // (drawing still pending on it done first); null when there is none.
  virtual PixelPicture* DisplayPixels() = 0;
  // The remote-control state and controller id a packet carries; false when refused.
  virtual bool SetRemoteControl(uint8_t state, const uint8_t* id, uint32_t length) = 0;
  // True while this attendee drives the presenter: its own pointer then shows the
  // presenter's cursor shape, which is therefore not drawn into the picture.
  virtual bool ControlsPresenter() const = 0;
  // True when a split frame goes on screen once, after its last piece.
  virtual bool DrawAllOnce() const = 0;
  // Makes the cursor shape known under `id` the remote cursor; false when there is none,
  // and then there is no remote cursor until one is made.
  virtual bool UseCursor(uint32_t id, FramePoint* hot_spot) = 0;
  // Makes a cursor from its mask (and colour, when given) bitmap, files it under `id` and
  // makes it the remote cursor; false when it cannot be made, leaving no remote cursor.
  virtual bool AddCursor(uint32_t id, FramePoint hot_spot, const DibImage& mask,
                         const DibImage* colour, FramePoint* made_hot_spot) = 0;
  virtual void Show(const FrameUpdate& update) = 0;

 protected:
  ~FrameDisplay() = default;
};

}  // namespace panecast
