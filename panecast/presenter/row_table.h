// The rows a difference frame samples for change detection.
//
// Each capture takes the next 16 rows, one in each sixteenth of the screen, rotating so
// that every row offset within a band is sampled once every 8 x groups captures.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace panecast {

class RowTable {
 public:
  static constexpr size_t kRowsPerCapture = 16;

  // Rebuilds the table for a screen `height` rows high and rewinds the read position.
  void Build(int height);

  // The next 16 rows; the read position wraps at the end of the table. Rows at or past
  // the height can occur for some heights and are for the caller to leave out.
  const int* Next();

  size_t size() const { return rows_.size(); }
  const std::vector<int>& rows() const { return rows_; }

 private:
  std::vector<int> rows_;
  size_t position_ = 0;
};

}  // namespace panecast
