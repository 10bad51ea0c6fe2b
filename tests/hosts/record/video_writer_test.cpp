/*
 * Checks the video writer by encoding known pictures and sound, then reading the finished file
 * back with the ffprobe and ffmpeg commands. ffprobe gives sizes, durations and the times at which
 * pictures start; ffmpeg decodes single frames, which are compared with their source pixel by
 * pixel within small limits, since encoding changes colours slightly. Some tests feed the writer
 * frames directly, and the last one runs a small show through the whole recorder and holds the
 * video against its frame files. The writer must be finished before a file is read back. Tests
 * that decode are skipped where the tools are not installed.
 */
#include "hosts/record/video_writer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "fixtures/machine_harness.h"
#include "hosts/record/frame_writer.h"
#include "hosts/record/output_scale.h"
#include "hosts/record/record_fixture.h"
#include "platform/platform.h"
#include "support/png_file.h"

namespace {

// The shell's own lookup is used, and both tools must be found: ffprobe for the times and sizes,
// ffmpeg for the pictures.
bool HaveFfmpeg() {
  return std::system("command -v ffmpeg >/dev/null && command -v ffprobe >/dev/null") == 0;
}

// Collects the command's standard output only. The bytes are appended by count and not as a C
// string, so raw pictures with zero bytes in them come through whole.
std::string Output(const std::string& command) {
  std::FILE* pipe = popen(command.c_str(), "r");
  std::string text;
  char buffer[4096];
  for (size_t got; (got = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;)
    text.append(buffer, got);
  pclose(pipe);
  return text;
}

// Single quotes keep spaces and shell characters in the path literal; the path itself must hold no
// single quote.
std::string Quoted(const std::filesystem::path& file) { return "'" + file.string() + "'"; }

// The entries are pasted in unquoted, so callers can add options after them, such as
// -select_streams v. The compact form gives key=value pairs joined by bars, which the tests search
// as text.
std::string Probe(const std::filesystem::path& file, const std::string& entries) {
  return Output("ffprobe -v error -show_entries " + entries + " -of compact=p=0 " + Quoted(file));
}

// The frame numbers at which the video's pictures start, from their times.
std::vector<uint64_t> PictureFrames(const std::filesystem::path& file) {
  std::istringstream lines(
      Output("ffprobe -v error -select_streams v -show_entries packet=pts "
             "-of csv=p=0 " +
             Quoted(file)));
  std::vector<uint64_t> frames;
  for (uint64_t pts; lines >> pts;) {
    // Every picture must start exactly on a frame of the clock. Without this check the division
    // below would round a stray time down and hide it.
    EXPECT_EQ(pts % VideoEncoder::kFrameTicks, 0u) << pts;
    frames.push_back(pts / VideoEncoder::kFrameTicks);
  }
  return frames;
}

// Reads the number after the first "key=" in the text. A missing key gives -1, which no expected
// duration comes near, so the caller's check fails.
double Seconds(const std::string& probe, const std::string& key) {
  const size_t at = probe.find(key + "=");
  return at == std::string::npos ? -1 : std::stod(probe.substr(at + key.size() + 1));
}

// The picture on screen during `frame`, decoded as RGB at the video's size:
// each picture held until the next, as a player shows it.
std::vector<uint8_t> DecodedAt(const std::filesystem::path& file, uint64_t frame) {
  // The fps filter repeats each held picture at the frame clock's rate, so the index that select
  // counts is the clock's frame number, even where the file stores no picture. The result has
  // three bytes a pixel, row by row.
  const std::string bytes =
      Output("ffmpeg -v error -i " + Quoted(file) +
             " -vf \"fps=" + std::to_string(VideoEncoder::kTicksPerSecond) + "/" +
             std::to_string(VideoEncoder::kFrameTicks) + ",select=eq(n\\," + std::to_string(frame) +
             ")\" -frames:v 1 -f rawvideo -pix_fmt rgb24 -");
  return {bytes.begin(), bytes.end()};
}

// How far a decoded picture is from the picture it shows, scaled to its size
// without smoothing: the mean and the largest difference of a colour channel,
// away from the edges where halved colour planes blend neighbours.
struct Difference {
  // Starts far above every limit, so a comparison that could not be made fails the test.
  double Mean = 1e9;
  int Most = 1 << 30;
};

Difference Compare(const std::vector<uint8_t>& decoded, const RgbImage& source,
                   OutputSize size = {VideoWriter::kWidth, VideoWriter::kHeight}) {
  const int kWidth = size.Width, kHeight = size.Height;
  Difference d;
  // A picture of the wrong size, or none decoded at all, keeps the failing defaults.
  if (decoded.size() != size_t(kWidth) * kHeight * 3) return d;
  double total = 0;
  size_t count = 0;
  d.Most = 0;
  for (int y = 0; y < kHeight; ++y) {
    for (int x = 0; x < kWidth; ++x) {
      // Nearest source pixel, rounded down: at 720 wide from 320, x = 719 gives 719 * 320 / 720 =
      // 319, the last column.
      const int sx = x * source.Width / kWidth, sy = y * source.Height / kHeight;
      const Rgb& want = source.Pixels[size_t(sy) * source.Width + sx];
      // An edge: a source neighbour within two output pixels differs.
      bool edge = false;
      // Looks at the 5 by 5 output pixels around this one, clamped at the borders, and stops at
      // the first that maps to another colour.
      for (int dy = -2; dy <= 2 && !edge; ++dy) {
        for (int dx = -2; dx <= 2 && !edge; ++dx) {
          const int nx = std::clamp(x + dx, 0, kWidth - 1), ny = std::clamp(y + dy, 0, kHeight - 1);
          edge = source.Pixels[size_t(ny * source.Height / kHeight) * source.Width +
                               nx * source.Width / kWidth] != want;
        }
      }
      const uint8_t* got = &decoded[(size_t(y) * kWidth + x) * 3];
      for (int c = 0; c < 3; ++c) {
        const int diff = std::abs(int(got[c]) - int(want[c]));
        total += diff;
        ++count;
        // Pixels near an edge still count in the mean, so a shifted picture raises it; only the
        // largest difference leaves them out.
        if (!edge) d.Most = std::max(d.Most, diff);
      }
    }
  }
  d.Mean = total / count;
  return d;
}

// Each value is 0xRRGGBB; bits above the lowest 24 are ignored.
RgbImage Image(int width, int height, const std::vector<uint32_t>& pixels) {
  RgbImage image{width, height, {}};
  for (uint32_t p : pixels)
    image.Pixels.push_back(Rgb{uint8_t(p >> 16), uint8_t(p >> 8), uint8_t(p)});
  return image;
}

// Four flat quadrants of colours whose channels all differ: a swapped
// channel, a mirrored or shifted picture shows.
std::vector<uint32_t> Quadrants(int width, int height, const uint32_t (&colours)[4]) {
  std::vector<uint32_t> pixels(size_t(width) * height);
  for (int y = 0; y < height; ++y) {
    // The index counts left to right, then top to bottom. In 320 by 200, the pixel at x = 160, y =
    // 100 gives 1 * 2 + 1 = 3, the last colour.
    for (int x = 0; x < width; ++x)
      pixels[size_t(y) * width + x] = colours[(y >= height / 2) * 2 + (x >= width / 2)];
  }
  return pixels;
}

TEST(VideoWriter, PicturesAtTheFramesTheyChangeWithSoundAt4To3) {
  if (!HaveFfmpeg()) GTEST_SKIP() << "ffmpeg is not installed";
  TempDirectory folder;
  const auto file = folder.Path() / "show.mp4";
  const std::vector<uint32_t> text = Quadrants(720, 400, {0xAAAAAA, 0x0000AA, 0xAA5500, 0x55FF55});
  const std::vector<uint32_t> first = Quadrants(320, 200, {0xC03020, 0x2040C0, 0x30C060, 0xF0E010});
  const std::vector<uint32_t> second =
      Quadrants(320, 200, {0x102030, 0xE0D0C0, 0x808000, 0x00FFFF});
  std::vector<uint8_t> indices(320 * 200);
  std::vector<uint32_t> palette(256, 0);
  for (size_t i = 0; i < indices.size(); ++i) {
    // Quadrants get indices 1 to 4, and the palette entry for each is taken from the same pixel of
    // second. Index 0 and the rest stay black, so a wrong lookup shows.
    indices[i] = static_cast<uint8_t>(1 + (i % 320 >= 160) + 2 * (i / 320 >= 100));
    palette[indices[i]] = second[i];
  }
  // 588 stereo frames at 41160 Hz last 1/70 second, about one frame of the clock.
  std::vector<int16_t> sound(2 * 588, 0);
  for (size_t i = 0; i < sound.size(); ++i) sound[i] = static_cast<int16_t>((i % 50) * 200);
  {
    VideoWriter writer;
    ASSERT_EQ(writer.Open(file, true), "");
    // Frames 1 to 20 with 11 to 14 missing (the machine skipped them): text
    // from the clock's frame 0, a picture as pixels from 8, one as indices
    // from 16; then the last is held for 210 frames.
    for (uint64_t n = 1; n <= 20; ++n) {
      writer.Audio(sound.data(), 588, 41160);
      // Sound goes on through the skipped frames; only the picture is missing.
      if (n >= 11 && n <= 14) continue;
      VgaFrame frame{n, 0, n == 1 || n == 8 || n == 16, 720, 400, text.data(), nullptr, nullptr};
      if (n >= 8)
        frame = VgaFrame{n, 0, n == 8 || n == 16, 320, 200, first.data(), nullptr, nullptr};
      if (n >= 16)
        frame = VgaFrame{n, 0, n == 16, 320, 200, nullptr, indices.data(), palette.data()};
      writer.Frame(frame);
    }
    ASSERT_EQ(writer.Finish(true), "");
  }
  EXPECT_EQ(FilesIn(folder.Path()), std::set<std::string>{"show.mp4"});
  // The first frame is number 1, but its picture starts at 0 so that the video has no gap at the
  // front. The last entry is the final picture given again at the end of the hold: 20 + 210 = 230.
  EXPECT_EQ(PictureFrames(file), (std::vector<uint64_t>{0, 8, 16, 230}));
  const std::string video =
      Probe(file, "stream=width,height,display_aspect_ratio,duration -select_streams v");
  EXPECT_NE(video.find("width=720|height=400|display_aspect_ratio=4:3"), std::string::npos)
      << video;
  // The picture at frame 230 lasts one frame, which makes 231 in all.
  const double seconds = 231.0 * VideoEncoder::kFrameTicks / VideoEncoder::kTicksPerSecond;
  EXPECT_NEAR(Seconds(video, "duration"), seconds, 1e-4) << video;
  const std::string audio = Probe(file, "stream=sample_rate,duration -select_streams a");
  EXPECT_NE(audio.find("sample_rate=48000"), std::string::npos) << audio;
  // Twenty calls gave only about 0.29 seconds of sound, so the track must also cover the hold to
  // come this close.
  EXPECT_NEAR(Seconds(audio, "duration"), seconds, 0.03) << audio;
  struct Moment {
    uint64_t Frame;
    RgbImage Shown;
  };
  // Frame 3 lies in the text, 12 in the gap where the picture from 8 must stay, and 200 in the
  // hold.
  for (const Moment& m : {Moment{3, Image(720, 400, text)}, Moment{12, Image(320, 200, first)},
                          Moment{200, Image(320, 200, second)}}) {
    const Difference d = Compare(DecodedAt(file, m.Frame), m.Shown);
    EXPECT_LT(d.Mean, 2.0) << "frame " << m.Frame;
    EXPECT_LE(d.Most, 8) << "frame " << m.Frame;
  }
}

// --scale: square pixels at 4:3, the picture drawn sharp at the larger size.
TEST(VideoWriter, AScaledVideoHasSquarePixelsAtFourToThree) {
  if (!HaveFfmpeg()) GTEST_SKIP() << "ffmpeg is not installed";
  TempDirectory folder;
  const auto file = folder.Path() / "show.mkv";
  const std::vector<uint32_t> picture =
      Quadrants(320, 200, {0xC03020, 0x2040C0, 0x30C060, 0xF0E010});
  {
    VideoWriter writer;
    // Scale 2 doubles the width of 720 to 1440; the height follows from 4:3 as 1080, not from
    // doubling 400.
    ASSERT_EQ(writer.Open(file, false, 2), "");
    for (uint64_t n = 0; n < 5; ++n)
      writer.Frame(VgaFrame{n, 0, n == 0, 320, 200, picture.data(), nullptr, nullptr});
    ASSERT_EQ(writer.Finish(true), "");
  }
  const std::string video = Probe(file, "stream=width,height,sample_aspect_ratio");
  EXPECT_NE(video.find("width=1440|height=1080|sample_aspect_ratio=1:1"), std::string::npos)
      << video;
  // 320 by 200 grows 4.5 times across and 5.4 times down, so source pixels cover uneven numbers of
  // output pixels; Compare maps them the same way at this size.
  const Difference d = Compare(DecodedAt(file, 2), Image(320, 200, picture), ScaledSize(2));
  EXPECT_LT(d.Mean, 2.0);
  EXPECT_LE(d.Most, 8);
}

TEST(VideoWriter, ANameNoFormatHasIsRefusedAtOpen) {
  TempDirectory folder;
  VideoWriter writer;
  const std::string error = writer.Open(folder.Path() / "show.nosuchformat", false);
  EXPECT_NE(error.find("no video format has the extension of show.nosuchformat"), std::string::npos)
      << error;
  // The refusal must come before a file is created.
  EXPECT_TRUE(FilesIn(folder.Path()).empty());
}

// Where the first write fails (the file's header) or a later one.
TEST(VideoWriter, AFailedWriteIsReported) {
  // On Linux every write to this device fails for lack of space.
  if (!std::filesystem::exists("/dev/full")) GTEST_SKIP() << "no /dev/full";
  VideoWriter writer;
  std::string error = writer.Open("/dev/full", false);
  // Open may succeed when the header is still buffered. Noise compresses badly, so thirty changed
  // pictures push data out, and the error must then come from Finish with the same wording.
  if (error.empty()) {
    std::vector<uint32_t> noise(720 * 400);
    for (size_t i = 0; i < noise.size(); ++i) noise[i] = static_cast<uint32_t>(i * 2654435761u);
    for (uint64_t n = 0; n < 30; ++n) writer.Frame(VgaFrame{n, 0, true, 720, 400, noise.data()});
    error = writer.Finish(true);
  }
  EXPECT_NE(error.find("cannot write the video /dev/full: "), std::string::npos) << error;
  EXPECT_NE(error.find("No space left on device"), std::string::npos) << error;
}

// A show of its own in the recorder: a text screen, then pictures that
// change at different gaps; the video's pictures start where the frame
// files do, and each looks like its file.
void ShowThreePictures() {
  static const uint8_t kText[] = "pictures\r\n";
  // The size less one leaves out the string's closing zero byte.
  ConsoleWrite(kText, sizeof kText - 1);
  DelayMilliseconds(40);
  BiosSetVideoMode(0x13);
  // Mode 0x13 has 320 bytes a row, so 32000 bytes are the upper 100 rows. The later fills change
  // rows 0 to 49 and then 150 to 199.
  FrameBufferFill(0, 32000, 1);
  FrameBufferFill(32000, 32000, 4);
  DelayMilliseconds(70);
  FrameBufferFill(0, 16000, 14);
  DelayMilliseconds(30);
  FrameBufferFill(48000, 16000, 2);
  DelayMilliseconds(100);
  ProcessExit(0);
}

TEST(VideoWriter, TheRecordersVideoChangesWhereItsFramesDo) {
  if (!HaveFfmpeg()) GTEST_SKIP() << "ffmpeg is not installed";
  TempDirectory folder;
  WorkingFolder inside(folder.Path());
  RecorderRun run = RunRecorder({"--video", "show.mp4", "--frames", "frames"},
                                Program{nullptr, ShowThreePictures});
  ASSERT_EQ(run.Status, 0) << run.Err;
  std::vector<uint64_t> numbers;
  for (const std::string& name : FilesIn("frames")) {
    if (FrameWriter::IsFrameFileName(name)) numbers.push_back(std::stoull(name));
  }
  // The text screen, the first picture and two changes make at least four.
  ASSERT_GE(numbers.size(), 4u);
  std::vector<uint64_t> expected = numbers;
  expected.front() = 0;  // the first picture from the clock's frame 0
  // The closing picture has no frame file, so its time is taken from the video itself; the check
  // on kHoldFrames below is what bounds it.
  const uint64_t end = PictureFrames("show.mp4").back();
  expected.push_back(end);
  EXPECT_EQ(PictureFrames("show.mp4"), expected);
  EXPECT_GE(end, numbers.back() + VideoWriter::kHoldFrames);
  for (size_t i = 0; i < numbers.size(); ++i) {
    RgbImage png;
    ASSERT_EQ(ReadRgbPng(folder.Path() / "frames" / FrameWriter::FileName(numbers[i]), {}, png),
              "");
    // Each number is the first frame of its picture, so a change that came one frame late would
    // decode as the picture before.
    const Difference d = Compare(DecodedAt("show.mp4", numbers[i]), png);
    EXPECT_LT(d.Mean, 3.0) << numbers[i];
    EXPECT_LE(d.Most, 12) << numbers[i];
  }
}

}  // namespace
