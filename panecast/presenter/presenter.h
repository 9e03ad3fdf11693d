// The presenter: the capturing side of a share session, one per process.
#pragma once

#include <cstdint>
#include <vector>

#include "packet/growable_buffer.h"
#include "packet/packet_layout.h"
#include "presenter/screen_capture.h"

namespace panecast {

class Presenter {
 public:
  static constexpr uint32_t kDefaultKeyInterval = 1200;
  static constexpr uint16_t kDefaultDepth = 16;
  static constexpr uint32_t kCompressionXorZlib = 10;

  Presenter() = default;
  virtual ~Presenter() = default;
  Presenter(const Presenter&) = delete;
  Presenter& operator=(const Presenter&) = delete;

  void set_key_interval(uint32_t interval) { key_interval_ = interval; }
  uint32_t key_interval() const { return key_interval_; }

  // 8, 16, 24 or 32 (low 16 bits of `bits`); anything else is refused.
  bool SetDepth(uint32_t bits);
  uint16_t depth() const { return depth_; }
  uint32_t compression_mode() const { return compression_mode_; }

  void SetSharedProcesses(const uint32_t* ids, uint32_t count);
  const std::vector<uint32_t>& shared_processes() const { return shared_processes_; }

  // One capture of the screen (see ScreenCapture); `force_key` asks for a key frame.
  bool Capture(bool force_key, CaptureResult* result) {
    return capture_.Capture(*this, force_key, result);
  }
  // Builds piece `index` of a packet this presenter captured; a piece after the first
  // takes a sequence number of its own. False for a packet without tiles or an index
  // past its last band, and when the piece cannot be built: the attendees then miss part
  // of the frame, so the next capture is a key frame.
  bool RetrievePiece(const uint8_t* packet, uint32_t buffer_size, uint32_t index,
                     const uint8_t** piece, uint32_t* piece_length);
  ScreenCapture& capture() { return capture_; }

  bool restart_pending() const { return restart_; }
  // Makes the next capture a key frame: after a change of settings, and whenever the
  // attendees may no longer hold the picture the presenter assumes they hold.
  void RequestKeyFrame() { restart_ = true; }
  // The next capture makes a key frame and clears the flag.
  bool TakeRestart() {
    bool r = restart_;
    restart_ = false;
    return r;
  }

  // Records a remote-control state 1..4 with the controller id rules; false (nothing
  // changed) for another state, an id over 512 bytes, or a missing id for 1 and 4.
  bool RecordRemoteControl(uint8_t state, const uint8_t* id, uint32_t id_length);
  void set_remote_state(uint8_t state) { rc_state_ = state; }
  uint8_t remote_state() const { return rc_state_; }
  const uint8_t* controller_id() const { return rc_id_; }
  uint16_t controller_id_length() const { return rc_id_length_; }

  // Screen pixels to the 0..65535 range of absolute input positions: 65535 / (extent - 1).
  // 0 until the capture set-up measures the screen, so replayed positions are (0, 0).
  void set_mouse_scale(double x, double y) {
    mouse_scale_x_ = x;
    mouse_scale_y_ = y;
  }
  double mouse_scale_x() const { return mouse_scale_x_; }
  double mouse_scale_y() const { return mouse_scale_y_; }

 private:
  uint32_t key_interval_ = kDefaultKeyInterval;
  uint16_t depth_ = kDefaultDepth;
  uint32_t compression_mode_ = kCompressionXorZlib;
  std::vector<uint32_t> shared_processes_;
  bool restart_ = false;
  ScreenCapture capture_;
  GrowableBuffer pieces_;
  uint8_t rc_state_ = RC_IDLE;
  uint8_t rc_id_[512] = {};
  uint16_t rc_id_length_ = 0;
  double mouse_scale_x_ = 0;
  double mouse_scale_y_ = 0;
};

}  // namespace panecast
