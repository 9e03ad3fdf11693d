/*
 * Builds the sampled-row table and serves it: Build lays out runs of 16 rows, one band apart, and
 * Next hands them out a run at a time, wrapping to the start.
 */
#include "presenter/row_table.h"

namespace panecast {

void RowTable::Build(int height) {
  rows_.clear();
  position_ = 0;
  if (height <= 0) return;
  // Band is the height over 16, rounded up; for 1080 rows this gives band 68 and groups 9, so 72
  // runs.
  const int band = (height + 15) / 16;
  const int groups = (band + 7) / 8;
  rows_.reserve(size_t(groups) * 128);
  for (int j = 0; j < 8; ++j) {
    for (int k = 0; k < groups; ++k) {
      size_t run = rows_.size();
      int r = j + 8 * k;
      rows_.push_back(r);
      for (int i = 1; i < 16; ++i) rows_.push_back(r += band);
      int& last = rows_[run + 15];
      if (last >= height) last = rows_[run + 14] + (last - height);
    }
  }
}

const int* RowTable::Next() {
  if (rows_.empty()) return nullptr;
  const int* rows = rows_.data() + position_;
  position_ += kRowsPerCapture;
  // The table holds exactly 16 entries per run, so each returned pointer has 16 rows.
  if (position_ >= rows_.size()) position_ = 0;
  return rows;
}

}  // namespace panecast
