#include "support/frame_checksums.h"

#include <dlfcn.h>
#include <libdeflate.h>
#include <zlib.h>

namespace {

struct Library {
  decltype(&libdeflate_adler32) Adler32 = nullptr;
  decltype(&libdeflate_crc32) Crc32 = nullptr;
};

Library Load() {
  Library found;
  // Never unloaded: the frame workers may sum to the end of the run.
  void* handle = dlopen("libdeflate.so.0", RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE);
  if (handle == nullptr) return found;
  found.Adler32 = reinterpret_cast<decltype(found.Adler32)>(dlsym(handle, "libdeflate_adler32"));
  found.Crc32 = reinterpret_cast<decltype(found.Crc32)>(dlsym(handle, "libdeflate_crc32"));
  if (found.Adler32 == nullptr || found.Crc32 == nullptr) return {};
  return found;
}

// Loaded once, by whichever frame worker sums first; the others wait for it.
const Library& Loaded() {
  static const Library library = Load();
  return library;
}

}  // namespace

uint32_t FrameAdler32(uint32_t adler, const uint8_t* data, size_t size) {
  if (const Library& library = Loaded(); library.Adler32 != nullptr)
    return library.Adler32(adler, data, size);
  return static_cast<uint32_t>(adler32_z(adler, data, size));
}

uint32_t FrameCrc32(uint32_t crc, const uint8_t* data, size_t size) {
  if (const Library& library = Loaded(); library.Crc32 != nullptr)
    return library.Crc32(crc, data, size);
  return static_cast<uint32_t>(crc32_z(crc, data, size));
}
