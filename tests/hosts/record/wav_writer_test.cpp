#include "hosts/record/wav_writer.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sndfile.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "fixtures/machine_harness.h"
#include "hosts/common/rate_converter.h"
#include "hosts/record/record_fixture.h"

namespace {

// Frames whose samples all differ, so that a dropped or moved frame shows.
std::vector<int16_t> Ramp(size_t frames, int16_t first) {
  // The right sample is minus the left, less one, so Ramp(3, 0x0102) starts with 258 and -259.
  // Left samples keep the parity of first and right ones have the other, so swapped channels show
  // as well. The cast wraps long ramps, such as the 20000 frames used below.
  std::vector<int16_t> samples;
  for (size_t i = 0; i < frames; ++i) {
    samples.push_back(static_cast<int16_t>(first + 2 * i));
    samples.push_back(static_cast<int16_t>(-first - 2 * i - 1));
  }
  return samples;
}

TEST(WavWriter, TakesTheRateOfTheFirstSoundAndKeepsTheSilenceBeforeIt) {
  TempDirectory folder;
  const auto path = folder.Path() / "out.wav";
  WavWriter writer;
  ASSERT_EQ(writer.Open(path), "");
  const std::vector<int16_t> silence(2 * 4410, 0);
  // Silence does not settle the rate. These frames last 4410 / 44100 = 0.1 s, which becomes 4116
  // frames once the sound below sets the file to 41160 Hz.
  writer.Audio(silence.data(), 4410, 44100);  // 0.1 s at the power-on rate
  const std::vector<int16_t> sound = Ramp(1000, 100);
  writer.Audio(sound.data(), 1000, 41160);  // 15 voices
  writer.Audio(sound.data(), 1000, 41160);
  ASSERT_EQ(writer.Finish(true), "");

  WavContents wav = ReadWav(path);
  EXPECT_EQ(wav.Info.samplerate, 41160);
  EXPECT_EQ(wav.Info.channels, 2);
  EXPECT_EQ(wav.Info.format, SF_FORMAT_WAV | SF_FORMAT_PCM_16);
  // An assertion that stops the test, because the comparisons below step through the samples by
  // fixed offsets and would run past the end of a shorter file.
  ASSERT_EQ(wav.Samples.size(), 2u * (4116 + 2000));
  EXPECT_TRUE(std::all_of(wav.Samples.begin(), wav.Samples.begin() + 2 * 4116,
                          [](int16_t s) { return s == 0; }));
  // Sound at the file's own rate arrives bit for bit.
  EXPECT_TRUE(std::equal(sound.begin(), sound.end(), wav.Samples.begin() + 2 * 4116));
  EXPECT_TRUE(std::equal(sound.begin(), sound.end(), wav.Samples.begin() + 2 * 5116));
}

TEST(WavWriter, ConvertsALaterRateByDuration) {
  TempDirectory folder;
  const auto path = folder.Path() / "out.wav";
  WavWriter writer;
  ASSERT_EQ(writer.Open(path), "");
  const std::vector<int16_t> sound(2 * 44100, 1000);
  writer.Audio(sound.data(), 44100, 44100);  // one second
  // The file already has its rate, so 22050 frames must become about 44100, giving 88200 in all.
  // One frame of leeway allows for the end of the interpolation.
  writer.Audio(sound.data(), 22050, 22050);  // one more second at half the rate
  ASSERT_EQ(writer.Finish(true), "");
  WavContents wav = ReadWav(path);
  EXPECT_EQ(wav.Info.samplerate, 44100);
  EXPECT_NEAR(static_cast<double>(wav.Samples.size()) / 2, 88200, 1);
  // Interpolating between equal samples gives the same value, so a different last sample would
  // mean the converter blended the end with silence.
  EXPECT_EQ(wav.Samples.back(), 1000);
}

// 0.1 s of silence at the power-on rate, then a second of a 1 kHz tone at
// 41,160 Hz in the card's chunks, into a file of `format`.
WavContents WriteTone(const std::filesystem::path& path, SoundFileFormat format) {
  WavWriter writer;
  EXPECT_EQ(writer.Open(path, format), "");
  const std::vector<int16_t> silence(2 * 4410, 0);
  writer.Audio(silence.data(), 4410, 44100);
  std::vector<int16_t> tone;
  for (int i = 0; i < 41160; ++i) {
    const auto v =
        static_cast<int16_t>(std::lround(12000 * std::sin(2 * M_PI * 1000 * i / 41160.0)));
    tone.push_back(v);
    tone.push_back(static_cast<int16_t>(-v));
  }
  for (size_t at = 0; at < tone.size(); at += 2 * 420) writer.Audio(tone.data() + at, 420, 41160);
  EXPECT_EQ(writer.Finish(true), "");
  return ReadWav(path);
}

// Upward crossings of the left channel: the tone's cycles.
int Cycles(const std::vector<int16_t>& stereo) {
  int cycles = 0;
  for (size_t i = 2; i < stereo.size(); i += 2) cycles += stereo[i - 2] < 0 && stereo[i] >= 0;
  return cycles;
}

TEST(WavWriter, WritesFlacAndOtherRatesWhenAsked) {
  TempDirectory folder;
  const WavContents plain = WriteTone(folder.Path() / "plain.wav", {});
  ASSERT_EQ(plain.Info.samplerate, 41160);
  struct Case {
    const char* Name;
    SoundFileFormat Format;
    int Format_;  // libsndfile's major format
    int Rate;
    bool Exact;  // the same samples as the plain WAV
  };
  const Case cases[] = {
      {"flac", {true, std::nullopt}, SF_FORMAT_FLAC, 41160, true},
      {"card-rate.wav", {false, 41160}, SF_FORMAT_WAV, 41160, true},
      {"48k.wav", {false, 48000}, SF_FORMAT_WAV, 48000, false},
      {"44k.flac", {true, 44100}, SF_FORMAT_FLAC, 44100, false},
  };
  for (const Case& c : cases) {
    const WavContents wav = WriteTone(folder.Path() / c.Name, c.Format);
    EXPECT_EQ(wav.Info.format & SF_FORMAT_TYPEMASK, c.Format_) << c.Name;
    EXPECT_EQ(wav.Info.samplerate, c.Rate) << c.Name;
    if (c.Exact) {
      EXPECT_TRUE(wav.Samples == plain.Samples) << c.Name;
      continue;
    }
    // The same 1.1 seconds, the same thousand cycles, as loud as before.
    EXPECT_NEAR(static_cast<double>(wav.Info.frames), 1.1 * c.Rate, 0.002 * c.Rate) << c.Name;
    EXPECT_NEAR(Cycles(wav.Samples), 1000, 2) << c.Name;
    const auto peak = *std::max_element(wav.Samples.begin(), wav.Samples.end());
    EXPECT_NEAR(peak, 12000, 200) << c.Name;
  }
}

// The rate field of a WAV header is a whole number, while the rates themselves may have a
// fraction.
TEST(WavWriter, HalfHertzRatesRoundInTheHeader) {
  // 16 voices: 617,400 / 16 = 38,587.5 frames per second.
  EXPECT_EQ(WavWriter::HeaderRate(617400.0 / 16), 38588);
  EXPECT_EQ(WavWriter::HeaderRate(617400.0 / 14), 44100);
  EXPECT_EQ(WavWriter::HeaderRate(617400.0 / 32), 19294);  // 19,293.75
}

TEST(WavWriter, SilentOrEmptyRunsStillMakeAValidFile) {
  TempDirectory folder;
  {
    WavWriter writer;  // no audio at all: a machine without the card
    ASSERT_EQ(writer.Open(folder.Path() / "none.wav"), "");
    ASSERT_EQ(writer.Finish(true), "");
  }
  WavContents none = ReadWav(folder.Path() / "none.wav");
  // With no Audio call there is no rate to take, so the header falls back to 44100.
  EXPECT_EQ(none.Info.samplerate, 44100);
  EXPECT_TRUE(none.Samples.empty());
  {
    WavWriter writer;  // silence only, at the last rate seen
    ASSERT_EQ(writer.Open(folder.Path() / "silent.wav"), "");
    const std::vector<int16_t> silence(2 * 3000, 0);
    writer.Audio(silence.data(), 3000, 44100);
    writer.Audio(silence.data(), 3000, 617400.0 / 16);
    ASSERT_EQ(writer.Finish(true), "");
  }
  WavContents silent = ReadWav(folder.Path() / "silent.wav");
  // No sound ever settled the rate, so the last one given is used, rounded up for the header. The
  // first block shrinks from 3000 to 2625 frames and the second keeps its 3000, which makes the
  // 5625 expected below.
  EXPECT_EQ(silent.Info.samplerate, 38588);
  // 3000/44100 s + 3000/38587.5 s at 38,587.5 frames per second.
  EXPECT_EQ(silent.Samples.size(), 2u * 5625);
}

TEST(WavWriter, ReportsAFileThatCannotBeCreated) {
  TempDirectory folder;
  WavWriter writer;
  std::string error = writer.Open(folder.Path() / "no" / "out.wav");
  EXPECT_NE(error.find("cannot create"), std::string::npos) << error;
  EXPECT_NE(error.find("no/out.wav"), std::string::npos) << error;
}

TEST(WavWriter, ReportsAFailedWrite) {
  WavWriter writer;
  ASSERT_EQ(writer.Open("/dev/full"), "");
  const std::vector<int16_t> sound = Ramp(20000, 1);
  // The write may fail here or only when buffered data is flushed, and Audio's result is not
  // looked at, so Finish must report either case.
  writer.Audio(sound.data(), 20000, 44100);
  EXPECT_NE(writer.Finish(true), "");
}

// Frames that never repeat: the left sample counts up, the right counts the
// left's wraps, so a block lost, doubled or swapped shows wherever it falls.
std::vector<int16_t> Counting(uint32_t first, size_t frames) {
  std::vector<int16_t> samples;
  for (uint32_t i = first; i < first + frames; ++i) {
    samples.push_back(static_cast<int16_t>(i & 0xFFFF));
    samples.push_back(static_cast<int16_t>(i >> 16));
  }
  return samples;
}

// Chunks of many sizes, one larger than the two blocks the file is written
// through, and a last block left partly filled.
constexpr size_t kChunks[] = {1, 367, 4096, 70001, 50000, 13, 32768, 65536, 9999, 41160, 2};

size_t WriteCountingChunks(WavWriter& writer) {
  uint32_t at = 0;
  for (size_t frames : kChunks) {
    const std::vector<int16_t> chunk = Counting(at + 1, frames);  // frame 0 would be silence
    writer.Audio(chunk.data(), frames, 41160);
    at += static_cast<uint32_t>(frames);
  }
  return at;
}

std::string ReadText(const std::filesystem::path& path) {
  std::ifstream file(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(file), {}};
}

TEST(WavWriter, KeepsEveryFrameInOrderWhateverTheChunks) {
  TempDirectory folder;
  WavWriter writer;
  ASSERT_EQ(writer.Open(folder.Path() / "out.wav"), "");
  const size_t frames = WriteCountingChunks(writer);
  ASSERT_EQ(writer.Finish(true), "");
  const WavContents wav = ReadWav(folder.Path() / "out.wav");
  EXPECT_EQ(wav.Info.frames, static_cast<sf_count_t>(frames));
  EXPECT_TRUE(wav.Samples == Counting(1, frames));
}

// A write that fails in mid-run (here at a file size limit, as a full disk
// would: one short write, then a refusal) is reported as it happened, and the
// file that had the name keeps it, whole; so does a run that is discarded.
TEST(WavWriter, AFailedOrDiscardedRunLeavesTheOldFileAsItWas) {
  TempDirectory folder;
  const auto path = folder.Path() / "out.wav";
  std::ofstream(path) << "the old file";
  {
    struct sigaction ignore {
    }, previous{};
    ignore.sa_handler = SIG_IGN;
    ASSERT_EQ(sigaction(SIGXFSZ, &ignore, &previous), 0);
    rlimit limit{}, before{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &before), 0);
    limit = before;
    limit.rlim_cur = 300000;  // past two blocks, inside the third
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limit), 0);
    WavWriter writer;
    ASSERT_EQ(writer.Open(path), "");
    WriteCountingChunks(writer);
    const std::string error = writer.Finish(true);
    setrlimit(RLIMIT_FSIZE, &before);
    sigaction(SIGXFSZ, &previous, nullptr);
    EXPECT_EQ(error, "cannot write " + path.string() + ": " + std::strerror(EFBIG));
  }
  {
    WavWriter writer;
    ASSERT_EQ(writer.Open(path), "");
    WriteCountingChunks(writer);
    EXPECT_EQ(writer.Finish(false), "");
  }
  EXPECT_EQ(ReadText(path), "the old file");
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.Path()), {}), 1);
}

TEST(WavWriter, WritesThePlainHeaderAndTheSamplesAsTheyCame) {
  TempDirectory folder;
  const auto path = folder.Path() / "out.wav";
  WavWriter writer;
  ASSERT_EQ(writer.Open(path), "");
  // The two bytes of 0x0102 differ, so a wrong byte order would show. Three frames of two 16-bit
  // samples make 12 bytes of sound data.
  const std::vector<int16_t> sound = Ramp(3, 0x0102);
  writer.Audio(sound.data(), 3, 41160);
  ASSERT_EQ(writer.Finish(true), "");
  std::ifstream file(path, std::ios::binary);
  const std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(file), {}};
  const std::vector<uint8_t> expected = {
      'R',  'I',  'F',  'F',  48,   0,    0,    0,    'W',  'A',  'V',  'E',  'f',  'm',
      't',  ' ',  16,   0,    0,    0,    1,    0,    2,    0,    0xC8, 0xA0, 0,    0,
      0x20, 0x83, 2,    0,    4,    0,    16,   0,    'd',  'a',  't',  'a',  12,   0,
      0,    0,    0x02, 0x01, 0xFD, 0xFE, 0x04, 0x01, 0xFB, 0xFE, 0x06, 0x01, 0xF9, 0xFE};
  EXPECT_EQ(bytes, expected);
}

TEST(WavWriter, RefusesAPipeWithAMessage) {
  int ends[2];
  ASSERT_EQ(::pipe(ends), 0);
  WavWriter writer;
  // Opening the descriptor through /proc gives the writer a path that leads to a pipe. Open
  // accepts it, and the refusal is expected from Finish.
  ASSERT_EQ(writer.Open("/proc/self/fd/" + std::to_string(ends[1])), "");
  const std::vector<int16_t> sound = Ramp(100, 1);
  // Only 400 bytes of sound, which fit in a pipe's buffer, and the read end stays open, so a write
  // could neither block nor raise SIGPIPE.
  writer.Audio(sound.data(), 100, 44100);
  EXPECT_NE(writer.Finish(true).find("not a pipe"), std::string::npos);
  ::close(ends[0]);
  ::close(ends[1]);
}

TEST(RateConverter, InterpolatesBetweenRatesAndKeepsTimeAcrossChunks) {
  // The argument is the output rate. Two chunks hold four input frames, and stepping by half a
  // frame from 0 to 3 gives seven outputs. An eighth would lie past the last input frame, so it
  // has to wait for more sound.
  RateConverter converter(4);
  std::vector<int16_t> out;
  const int16_t chunk[] = {0, 0, 80, -80};  // 2 frames at 2 Hz: one second
  converter.Convert(chunk, 2, 2, out);
  converter.Convert(chunk, 2, 2, out);
  // Four output frames a second, halfway points interpolated; the second
  // chunk starts from the first one's last frame.
  const std::vector<int16_t> expected = {0, 0, 40, -40, 80, -80, 40, -40, 0, 0, 40, -40, 80, -80};
  EXPECT_EQ(out, expected);
}

}  // namespace
