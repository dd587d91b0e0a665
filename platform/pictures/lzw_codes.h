// The codes of a GIF frame's LZW data, read from its data sub-blocks, with the code size growing
// as the code table fills.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace mv::pictures {

class LzwCodes {
 public:
  static constexpr int kMaxCodes = 4096;
  enum class Read {
    kCode,      // a code that is neither a clear code nor the end code
    kEnd,       // the end code
    kDataEnds,  // the sub-blocks end
    kFileEnds,
  };

  // The data's sub-blocks from `at` on; `min_code_size` is at most 12.
  LzwCodes(std::string_view data, size_t at, unsigned min_code_size)
      : data_(data), at_(at), min_code_size_(static_cast<int>(min_code_size)), clear_(1 << min_code_size) {
    Reset();
  }

  // The next code in `code`. Clear codes are taken here: they reset the code size.
  Read Next(int& code) {
    for (;;) {
      while (held_ < code_size_) {
        if (at_ >= data_.size()) return Read::kFileEnds;
        const uint32_t byte = static_cast<unsigned char>(data_[at_++]);
        if (left_in_block_ == 0) {
          left_in_block_ = byte;
          if (byte == 0) return Read::kDataEnds;
          continue;
        }
        --left_in_block_;
        bits_ |= byte << held_;
        held_ += 8;
      }
      code = static_cast<int>(bits_ & ((1u << code_size_) - 1));
      bits_ >>= code_size_;
      held_ -= code_size_;
      if (code == clear_) {
        Reset();
        continue;
      }
      if (code == clear_ + 1) return Read::kEnd;
      first_ = need_first_;
      need_first_ = false;
      return Read::kCode;
    }
  }

  // Where the next byte is read from.
  size_t position() const { return at_; }
  int clear() const { return clear_; }
  // The code read is the first since the start or a clear code: it adds no table entry.
  bool first() const { return first_; }
  // The table entry the next code that is not a first one adds.
  int next() const { return next_; }
  // Adds that entry; its number, or -1 when the table is full.
  int Add() {
    if (next_ >= kMaxCodes) return -1;
    const int entry = next_++;
    if (next_ >= grow_at_ && grow_at_ < kMaxCodes) {
      grow_at_ *= 2;
      ++code_size_;
    }
    return entry;
  }

 private:
  void Reset() {
    code_size_ = min_code_size_ + 1;
    next_ = clear_ + 2;
    grow_at_ = 2 * clear_;
    need_first_ = true;
  }

  std::string_view data_;
  size_t at_;
  uint32_t left_in_block_ = 0;
  uint32_t bits_ = 0;
  int held_ = 0;
  const int min_code_size_, clear_;
  int code_size_ = 0, next_ = 0, grow_at_ = 0;
  bool need_first_ = true, first_ = true;
};

}  // namespace mv::pictures
