// One thread's finds, kept in blocks of a fixed size rather than one growing vector: a vector
// that doubles holds up to twice its contents and, while it moves, three times; blocks hold
// their contents and one partial block. Moving them into the caller's list frees each block as
// it is copied, so the finds are held about once throughout (16 bytes each).
#pragma once

#include <cstddef>
#include <vector>

#include "match/core/match_candidate.h"

namespace imgseek {

class CandidateChunks {
 public:
  // 65,536 finds (1 MB) a block.
  static constexpr std::size_t kBlock = 65536;

  // Throws std::bad_alloc.
  template <class Iterator>
  void Append(Iterator first, Iterator last) {
    for (; first != last; ++first) {
      if (blocks_.empty() || blocks_.back().size() == kBlock) {
        blocks_.emplace_back();
        blocks_.back().reserve(kBlock);
      }
      blocks_.back().push_back(*first);
      ++size_;
    }
  }

  std::size_t size() const { return size_; }

  // Appends every find to `out`, which has room for them (no reallocation), freeing each block
  // once it is copied.
  void MoveInto(std::vector<MatchCandidate>& out) {
    for (std::vector<MatchCandidate>& block : blocks_) {
      out.insert(out.end(), block.begin(), block.end());
      std::vector<MatchCandidate>().swap(block);
    }
    blocks_.clear();
    size_ = 0;
  }

 private:
  std::vector<std::vector<MatchCandidate>> blocks_;
  std::size_t size_ = 0;
};

}  // namespace imgseek
