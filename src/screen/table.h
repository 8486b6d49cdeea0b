// A two-index table whose every access is bounds-checked: an index outside it is
// run-time error 9, and after Yes the access lands on a scratch entry instead.
#pragma once
#include <array>

#include "screen/layer.h"

namespace screen {

template <class T, int Rows, int Cols>
class Table {
 public:
  T& operator()(int row, int col, Where where = Where::current()) {
    if (row < 0 || row >= Rows || col < 0 || col >= Cols) {
      raise_error(kSubscriptOutOfRange, where);
      scratch_ = T{};
      return scratch_;
    }
    return entries_[row][col];
  }
  void fill(const T& value) {
    for (auto& row : entries_) row.fill(value);
  }

 private:
  std::array<std::array<T, Cols>, Rows> entries_{};
  T scratch_{};
};

}  // namespace screen
