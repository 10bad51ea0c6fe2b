/*
 * Finds compressed picture data by the hash and size of its indices, compressing only on a miss.
 * Find and Add each take the lock for themselves, so workers compress side by side; two that miss
 * on the same picture both compress it and both add an entry. The list runs from latest used to
 * longest unused, and Add drops entries from the back.
 */
#include "hosts/record/index_cache.h"

#include <xxhash.h>

#include <algorithm>

#include "support/png_encoder.h"

CompressedIndexCache::Bytes CompressedIndexCache::Compressed(uint16_t width, uint16_t height,
                                                             const uint8_t* indices) {
  // Two pictures with one 128-bit hash are beyond any show's count of frames.
  const XXH128_hash_t hash = XXH3_128bits(indices, size_t{width} * height);
  const Key key{hash.low64, hash.high64, width, height};
  if (Bytes found = Find(key)) return found;
  auto made =
      std::make_shared<const std::vector<uint8_t>>(CompressFrameIndices(width, height, indices));
  if (made->empty()) return nullptr;
  Add(Entry{key, made});
  return made;
}

CompressedIndexCache::Bytes CompressedIndexCache::Find(const Key& key) {
  std::lock_guard lock(mutex_);
  auto at = std::find_if(entries_.begin(), entries_.end(),
                         [&](const Entry& e) { return e.Indices == key; });
  if (at == entries_.end()) return nullptr;
  entries_.splice(entries_.begin(), entries_, at);
  return at->Compressed;
}

void CompressedIndexCache::Add(Entry entry) {
  std::lock_guard lock(mutex_);
  bytes_ += entry.Compressed->size();
  entries_.push_front(std::move(entry));
  // The newest entry stays even when it alone exceeds the limit. Data a caller still holds
  // outlives its eviction, being shared.
  while (bytes_ > most_bytes_ && entries_.size() > 1) {
    bytes_ -= entries_.back().Compressed->size();
    entries_.pop_back();
  }
}
