// The desktop the decoding tests share, and how the attendee's picture must read.
//
// The scene opens a backdrop over the whole screen below every other window, as a shell's
// desktop window lies on Windows (without one, the places a window leaves show a desktop
// that no listed window covers, which the presenter sends only with the next key frame),
// then windows (one of them shaped by a window region) and an edit window, and plays steps
// between which the presenter captures: typing into the edit window, a new colour, moves,
// raising, minimising and restoring, a window opened and closed, and the mouse moved over
// the edit window (its I-beam is a new cursor shape) and away again.
#pragma once

#include <windows.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "attendee/attendee.h"
#include "presenter/presenter.h"
#include "presenter/screen_images.h"
#include "test_window.h"

namespace decoding_test {

class ScriptedDesktop {
 public:
  struct Step {
    const char* what;
    void (*act)(ScriptedDesktop&);
  };

  enum class Backdrop { kShown, kNone };

  // Opens the starting windows and parks the mouse in the screen's top-right corner.
  explicit ScriptedDesktop(Backdrop backdrop = Backdrop::kShown);
  ~ScriptedDesktop();
  ScriptedDesktop(const ScriptedDesktop&) = delete;
  ScriptedDesktop& operator=(const ScriptedDesktop&) = delete;

  static const std::vector<Step>& Steps();
  // Captures after each step on this screen: one whole turn of the rows change detection
  // samples (a 768-row screen takes 48), so that every row is looked at once after the
  // step has settled on the screen.
  static int CapturesPerStep();

  // The text typed into the edit window, and what the window holds now.
  static const char kTyped[];
  std::string EditorText() const;

 private:
  std::unique_ptr<panecast_test::TestWindow> backdrop_;
  panecast_test::TestWindow back_;
  panecast_test::TestWindow front_;
  panecast_test::TestWindow shaped_;
  HWND editor_ = nullptr;
  std::unique_ptr<panecast_test::TestWindow> opened_;
};

// The depth at which the attendee's composition surface is read to be compared: the
// transmission depth, except that 8-bit pictures are compared as the colours their
// palette indices stand for, at 32 bits.
int AttendeeReadDepth(int transmission_depth);

// The fourth byte of a 32-bit pixel is no part of the picture (GDI leaves it unused, and
// the screen may leave anything there); it is cleared so that pictures compare by colour.
void ClearUnusedBytes(std::vector<uint8_t>& pixels, int depth);

// The attendee's composition surface read at AttendeeReadDepth, unused bytes cleared.
std::vector<uint8_t> AttendeePicture(HBITMAP composition, int transmission_depth);

// A bitmap in the screen's format (the presenter's reference image, or a grab of the
// screen) as the attendee's composition surface must hold it, read as AttendeePicture
// reads it: read at the transmission depth, and at depth 8 its palette indices turned into
// the colours of `palette_bgr` (256 x blue, green, red, from the key frame's palette
// section).
std::vector<uint8_t> ExpectedPicture(HBITMAP reference, int transmission_depth,
                                     const std::vector<uint8_t>& palette_bgr);

// Empty when the top `rows` rows (all by default) of the attendee's composition surface
// show the presenter's reference image, else where they first differ. `palette_bgr` is
// the last key frame's palette (depth 8).
std::string AttendeeMismatch(panecast::Attendee& attendee, panecast::Presenter& presenter,
                             const std::vector<uint8_t>& palette_bgr, int rows = -1);

// Empty when the screen itself, read now from the screen's device context, shows what the
// presenter's reference image holds, both read as ExpectedPicture reads them; else where
// they first differ. Left out: the box around the mouse pointer and the blinking caret,
// whose pixels depend on the moment the screen is read, `also_left_out`, and everything
// outside `only_in` when given. Since the attendee's picture equals the reference after
// every packet, this tells whether the attendee sees the screen, and catches a presenter
// that missed a change.
std::string ScreenMismatch(panecast::Presenter& presenter, const std::vector<uint8_t>& palette_bgr,
                           const std::vector<RECT>& also_left_out = {},
                           const RECT* only_in = nullptr);

// The presenter's reference image as it lies in memory, in the screen's own format: a
// capture that sends nothing must leave it as it was.
std::vector<uint8_t> ReferenceBytes(const panecast::ScreenImages& images);

// The palette section of a key frame as 256 x blue, green, red; empty without one.
std::vector<uint8_t> PaletteOf(const uint8_t* packet, uint32_t length);

// How many rows, from the top, a piece of a split frame finishes on the attendee: down to
// the end of the band of its last tile, or the whole frame for a frame's last piece.
int RowsFinishedBy(const uint8_t* piece, uint32_t length, int frame_height);

}  // namespace decoding_test
