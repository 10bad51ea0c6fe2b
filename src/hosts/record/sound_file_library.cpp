/*
 * Binds libsndfile at run time: Load opens it and fills four function pointers, null until then,
 * so callers need its empty return before using them.
 */
#include "hosts/record/sound_file_library.h"

#include <dlfcn.h>

namespace {
constexpr const char* kLibrary = "libsndfile.so.1";

// Function is deduced from the member, typed from sndfile.h, so the cast matches the prototype.
template <typename Function>
bool Resolve(void* handle, const char* name, Function& function) {
  function = reinterpret_cast<Function>(dlsym(handle, name));
  return function != nullptr;
}
}  // namespace

SoundFileLibrary::~SoundFileLibrary() {
  if (handle_ != nullptr) dlclose(handle_);
}

std::string SoundFileLibrary::Load() {
  if (handle_ != nullptr) return {};
  // Never unloaded: the codec libraries keep what they set up at load.
  handle_ = dlopen(kLibrary, RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE);
  if (handle_ == nullptr) {
    const char* why = dlerror();
    return std::string("cannot load ") + kLibrary + " for FLAC: " + (why != nullptr ? why : "");
  }
  if (Resolve(handle_, "sf_open_fd", OpenFd) && Resolve(handle_, "sf_writef_short", WriteFrames) &&
      Resolve(handle_, "sf_close", Close) && Resolve(handle_, "sf_strerror", Error))
    return {};
  // With the handle cleared, a later Load tries again; left set, it would report success at once.
  dlclose(handle_);
  handle_ = nullptr;
  return std::string(kLibrary) + " lacks the functions FLAC is written with";
}
