// The files the system opens in its folder, by the names it asks DOS for:
// the hosts name them too, to say which file a failed run could not read.
#pragma once

constexpr const char* kModuleFileName = "speed-up.s3m";
constexpr const char* kPictureFileName = "quarrytn.dat";
