#include <dlfcn.h>

#include <system_error>
#include <vector>

#include "hosts/record/video_encoder.h"

#ifndef QUARRYTONE_MODULE_FROM_PROGRAM
#define QUARRYTONE_MODULE_FROM_PROGRAM "../lib/quarrytone"
#endif

namespace {

constexpr const char* kMakerName = "QuarrytoneNewVideoEncoder";

std::vector<std::filesystem::path> Candidates() {
  std::vector<std::filesystem::path> places;
  std::error_code error;
  const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", error);
  if (!error) {
    places.push_back(self.parent_path() / VideoEncoderModule::kFileName);
    // Installed: in the prefix's lib/quarrytone, found from bin as the show is.
    places.push_back(self.parent_path() / QUARRYTONE_MODULE_FROM_PROGRAM /
                     VideoEncoderModule::kFileName);
  }
  // Where the build puts it: for the tests, which run from their own folder.
  places.push_back(std::filesystem::path(QUARRYTONE_SHOW_FOLDER) / VideoEncoderModule::kFileName);
  return places;
}

}  // namespace

VideoEncoderModule::~VideoEncoderModule() {
  if (handle_ != nullptr) dlclose(handle_);
}

std::string VideoEncoderModule::Load() {
  if (handle_ != nullptr) return {};
  std::string failure;
  for (const std::filesystem::path& place : Candidates()) {
    std::error_code error;
    if (!std::filesystem::exists(place, error)) continue;
    // Never unloaded: the libraries it brings keep what they set up at load
    // in their own globals, which an unload would cut loose.
    handle_ = dlopen(place.c_str(), RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE);
    if (handle_ == nullptr) {
      const char* why = dlerror();
      failure = "cannot load " + place.string() + ": " + (why != nullptr ? why : "unknown");
      continue;
    }
    make_ = reinterpret_cast<VideoEncoder* (*)()>(dlsym(handle_, kMakerName));
    if (make_ != nullptr) return {};
    failure = place.string() + " is not the video encoder";
    dlclose(handle_);
    handle_ = nullptr;
  }
  return !failure.empty() ? failure
                          : std::string("the video encoder ") + kFileName +
                                " is not beside the program (it is built with it)";
}

std::unique_ptr<VideoEncoder> VideoEncoderModule::NewEncoder() const {
  return std::unique_ptr<VideoEncoder>(make_ != nullptr ? make_() : nullptr);
}
