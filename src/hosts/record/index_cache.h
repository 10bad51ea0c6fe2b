// The compressed image data of recent frames' palette indices, found again
// by the indices alone: a fade, which changes only the colours, or a return
// to an earlier picture compresses nothing anew. Bounded by bytes; the frame
// writer's workers share it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <list>
#include <memory>
#include <mutex>
#include <vector>

class CompressedIndexCache {
 public:
  using Bytes = std::shared_ptr<const std::vector<uint8_t>>;

  explicit CompressedIndexCache(size_t most_bytes) : most_bytes_(most_bytes) {}

  // The indices compressed as CompressFrameIndices does them, taken from the
  // cache where an entry holds exactly these; empty where that gives none.
  Bytes Compressed(uint16_t width, uint16_t height, const uint8_t* indices);

 private:
  struct Key {
    uint64_t Low, High;  // a 128-bit hash of the indices
    uint16_t Width, Height;
    bool operator==(const Key&) const = default;
  };
  struct Entry {
    Key Indices;
    Bytes Compressed;
  };
  Bytes Find(const Key& key);
  void Add(Entry entry);

  size_t most_bytes_;
  size_t bytes_ = 0;
  std::mutex mutex_;
  std::list<Entry> entries_;  // the most recently used first
};
