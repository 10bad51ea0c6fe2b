/*
 * Runs the video writer against the real ffmpeg and reads the result back with ffprobe, so the
 * tests that encode are skipped where either tool is absent. Frames and sound go in between Open
 * and Finish, and the file is probed only after Finish has returned. The argument list and the
 * missing-encoder message are checked without encoding anything.
 */
#include "hosts/record/video_writer.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "fixtures/machine_harness.h"
#include "hosts/record/record_test_support.h"

namespace {

bool HaveFfmpeg() { return FindOnPath("ffmpeg") && FindOnPath("ffprobe"); }

std::string Probe(const std::filesystem::path& file) {
  const std::string command =
      "ffprobe -v error -count_frames -show_entries "
      "stream=codec_type,width,height,display_aspect_ratio,nb_read_frames,sample_rate "
      "-of compact=p=0 '" +
      file.string() + "'";
  // Counting frames makes ffprobe decode the stream instead of relying on the container's own
  // count. The compact format puts each stream on one line of key=value pairs joined by bars,
  // which the tests search as plain text.
  std::FILE* pipe = popen(command.c_str(), "r");
  std::string text;
  char buffer[512];
  while (std::fgets(buffer, sizeof buffer, pipe) != nullptr) text += buffer;
  pclose(pipe);
  return text;
}

TEST(VideoWriter, EncoderArgumentsKeepAFileNameFromBeingAnOption) {
  // ffmpeg reads an argument with a leading dash as an option, so a relative name like this needs
  // the ./ in front. An absolute path must come through unchanged.
  auto args = VideoWriter::EncoderArguments("-show.mp4", true);
  EXPECT_EQ(args.front(), "ffmpeg");
  EXPECT_EQ(args.back(), "./-show.mp4");
  EXPECT_EQ(VideoWriter::EncoderArguments("/tmp/show.mp4", false).back(), "/tmp/show.mp4");
  auto count = [](const std::vector<std::string>& a, const char* s) {
    return std::count(a.begin(), a.end(), std::string(s));
  };
  // Each -i names one input: pictures and sound make two, pictures alone make one.
  EXPECT_EQ(count(args, "-i"), 2);
  EXPECT_EQ(count(VideoWriter::EncoderArguments("x.mp4", false), "-i"), 1);
}

TEST(VideoWriter, EveryFrameOfTheClockWithSoundAt4To3) {
  if (!HaveFfmpeg()) GTEST_SKIP() << "ffmpeg is not installed";
  TempDirectory folder;
  const auto file = folder.Path() / "show.mp4";
  std::vector<uint32_t> text(720 * 400, 0xAAAAAA);
  std::vector<uint32_t> picture(320 * 200, 0x0000AA);
  // Interleaved stereo: 588 frames at 41160 Hz last exactly 1/70 of a second.
  std::vector<int16_t> sound(2 * 588, 0);
  for (size_t i = 0; i < sound.size(); ++i) sound[i] = static_cast<int16_t>((i % 50) * 200);
  {
    VideoWriter writer;
    ASSERT_EQ(writer.Open(file, true), "");
    // Frames 1 to 20 with 11 to 14 missing: the clock's frame 0 and the gap
    // are filled, 21 frames, and the last is held for 210 more.
    for (uint64_t n = 1; n <= 20; ++n) {
      if (n >= 11 && n <= 14) continue;
      // The source shrinks from 720x400 to 320x200 at frame 8, yet the probe below expects a
      // single 720x400 stream, so the later pictures must be fitted to the first size.
      const bool graphics = n >= 8;
      writer.Frame(VgaFrame{n, 0, n == 1 || n == 8, static_cast<uint16_t>(graphics ? 320 : 720),
                            static_cast<uint16_t>(graphics ? 200 : 400),
                            graphics ? picture.data() : text.data()});
      writer.Audio(sound.data(), 588, 41160);
    }
    ASSERT_EQ(writer.Finish(true), "");
  }
  const std::string probe = Probe(file);
  EXPECT_NE(probe.find("codec_type=video|width=720|height=400|display_aspect_ratio=4:3|"
                       "nb_read_frames=231"),
            std::string::npos)
      << probe;
  EXPECT_NE(probe.find("codec_type=audio|sample_rate=48000"), std::string::npos) << probe;
}

TEST(VideoWriter, AnEncoderThatFailsIsReported) {
  if (!HaveFfmpeg()) GTEST_SKIP() << "ffmpeg is not installed";
  TempDirectory folder;
  VideoWriter writer;
  // ffmpeg knows no container by this name; what it left is removed.
  ASSERT_EQ(writer.Open(folder.Path() / "show.nosuchformat", false), "");
  std::vector<uint32_t> text(720 * 400, 0);
  for (uint64_t n = 0; n < 50; ++n) writer.Frame(VgaFrame{n, 0, true, 720, 400, text.data()});
  // Open returned no error because the encoder fails by itself later. The failure has to be
  // reported here, even if the encoder quit while frames were still being sent.
  const std::string error = writer.Finish(true);
  EXPECT_NE(error.find("ffmpeg failed writing"), std::string::npos) << error;
  EXPECT_TRUE(FilesIn(folder.Path()).empty());
}

TEST(VideoWriter, WithoutFfmpegTheRecorderStopsBeforeTheRun) {
  // getenv points into the environment, which setenv may change, so the value is copied before
  // PATH is replaced.
  const char* path = std::getenv("PATH");
  const std::string saved = path != nullptr ? path : "";
  TempDirectory empty;
  // An empty folder as the whole PATH hides ffmpeg even on a machine that has it, so this test
  // needs no skip.
  setenv("PATH", empty.Path().c_str(), 1);
  RecorderRun run = RunRecorder({"--video", "show.mp4"}, Program{nullptr, ExitAtOnce});
  // Restored before the checks, since later tests in this process look for ffmpeg on PATH.
  setenv("PATH", saved.c_str(), 1);
  EXPECT_EQ(run.Status, 64);
  EXPECT_EQ(run.Err,
            "quarrytone-record: --video needs ffmpeg, which is not installed (not found on "
            "PATH)\n");
  EXPECT_FALSE(std::filesystem::exists("show.mp4"));
}

}  // namespace
