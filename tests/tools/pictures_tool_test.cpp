// quarrytone-pictures as a person uses it: pack a folder, unpack a file,
// check a file, and the refusals.
#include <gtest/gtest.h>
#include <png.h>

#include <algorithm>
#include <functional>
#include <iomanip>
#include <sstream>

#include "fixtures/machine_harness.h"
#include "pictures/commands.h"
#include "pictures/fit.h"
#include "pictures/layout.h"
#include "pictures/two_colour.h"
#include "support/command_line.h"
#include "support/input_file.h"
#include "support/output_file.h"
#include "tool_fixture.h"

namespace pictures {
namespace {

using Outcome = ToolOutcome;

// Arguments are given as they would follow the program's name. The tests then judge a run by the
// Outcome's Status, Out and Err and by the files it leaves.
Outcome Tool(const std::vector<std::string>& args) { return ::Pictures(args); }

// Picture p: a bar p pixels from the top, 10p wide, so no two are alike.
Bitmap Bar(int p) {
  Bitmap picture;
  // Three rows deep: picture 4 covers rows 4 to 6 and x from 0 to 39, so index 4 * 320 is
  // foreground and index 0 is background.
  for (int y = p; y < p + 3; ++y) {
    for (int x = 0; x < 10 * p; ++x) picture.Set(x, y, true);
  }
  return picture;
}

// A picture whose packed form is exactly `size` bytes: single pixels of
// alternating colour, the first run 128 wide when that evens the count.
Bitmap PacksTo(uint32_t size) {
  // Three bytes of the packed size are set aside and the rest goes to runs. The subtraction is
  // unsigned, so a size below 3 would wrap round to a huge count.
  const uint32_t run_bytes = size - 3;
  Bitmap picture;
  uint32_t position = 0, bytes = 0;
  // Single pixels with one-pixel gaps between them make an odd number of runs, so an even count
  // needs one run that costs two bytes. The 128 pixels take two and the gap after them one, which
  // leaves an odd count to fill.
  if (run_bytes % 2 == 0) {
    for (; position < 128; ++position) picture.Pixels[position] = 1;
    position += 1;  // one background pixel
    bytes = 3;
  }
  // Size 193 leaves 190 run bytes: 3 for the long run and its gap, then 94 pixels with 93 gaps
  // between them, 187 more. Size 194 leaves 191, which is 96 pixels and 95 gaps with no long run.
  for (; bytes < run_bytes; bytes += 2, position += 2) picture.Pixels[position] = 1;
  return picture;
}

IndexedImage FullImage() {
  IndexedImage image{kScreenWidth, kScreenHeight, std::vector<uint8_t>(kScreenPixels), {}};
  // The row number is added so that rows differ: each row starts 320 * 7 + 1 above the last, which
  // is 193 modulo 256. As 193 is odd, no two of the 200 rows start with the same index, and a
  // shifted or swapped row shows up in a comparison.
  for (uint32_t i = 0; i < kScreenPixels; ++i)
    image.Indices[i] = static_cast<uint8_t>(i * 7 + i / 320);
  // Colours are made from six-bit DAC values, so they can go into the packed file and come back
  // equal. Entries 64 apart have the same colour, so an image matched by colour and not by index
  // would fail the comparisons of Indices.
  for (int i = 0; i < 256; ++i) {
    image.Palette.push_back({EightBitFromDac(static_cast<uint8_t>(i % 64)),
                             EightBitFromDac(static_cast<uint8_t>((i * 3) % 64)),
                             EightBitFromDac(static_cast<uint8_t>(63 - i % 64))});
  }
  return image;
}

void WritePng(const std::filesystem::path& path, const IndexedImage& image) {
  // ASSERT needs a function that returns void, and it leaves this helper only: the calling test
  // goes on after a failed write.
  ASSERT_EQ(WritePalettePng(path, image), "");
}

// The size is the right one for the full-screen image, so the missing palette is what the tool has
// to refuse.
void WriteTrueColourPng(const std::filesystem::path& path) {
  // libpng's simplified API wants the structure zeroed and its version set before the call. The
  // row stride of 0 further down means rows with no padding.
  png_image png{};
  png.version = PNG_IMAGE_VERSION;
  png.width = kScreenWidth;
  png.height = kScreenHeight;
  png.format = PNG_FORMAT_RGB;
  const std::vector<uint8_t> pixels(kScreenPixels * 3, 77);
  ASSERT_TRUE(png_image_write_to_file(&png, path.c_str(), 0, pixels.data(), 0, nullptr));
}

// Each test gets a new fixture object, and with it a new folder holding a complete set of drawn
// pictures that packs as it is. A test then changes just the picture it is about.
class PicturesTool : public testing::Test {
 protected:
  // Also called in the middle of a test to undo damage: existing folders are accepted, and all the
  // pictures and the full image are written again.
  void SetUp() override {
    std::filesystem::create_directories(Drawn());
    for (int p = 1; p <= kPictureCount; ++p) SetPicture(p, Bar(p));
    WritePng(Drawn() / kFullImageFileName, FullImage());
  }
  std::filesystem::path Drawn() const { return folder_.Path() / "drawn"; }
  std::string At(const char* name) const { return (folder_.Path() / name).string(); }
  void SetPicture(int p, const Bitmap& picture, Rgb colour = {255, 255, 255}) {
    WritePng(Drawn() / PictureFileName(p), ImageFromBitmap(picture, colour));
  }
  std::vector<uint8_t> Bytes(const std::string& path) const {
    std::vector<uint8_t> bytes;
    // The reader's error text is dropped, so a failed read shows up later, in the checks on the
    // size or content of what came back.
    ReadRegularFile(path, 1 << 20, bytes);
    return bytes;
  }

  TempDirectory folder_;
};

TEST_F(PicturesTool, PackUnpackAndPackAgainGiveTheSameFile) {
  ASSERT_EQ(Tool({"pack", Drawn().string(), At("first.dat")}).Status, kExitSuccess);
  const Outcome unpacked = Tool({"unpack", At("first.dat"), At("unpacked")});
  ASSERT_EQ(unpacked.Status, kExitSuccess) << unpacked.Err;
  ASSERT_EQ(Tool({"pack", At("unpacked"), At("second.dat")}).Status, kExitSuccess);

  const std::vector<uint8_t> first = Bytes(At("first.dat"));
  ASSERT_EQ(first.size(), kFileSize);
  EXPECT_TRUE(first == Bytes(At("second.dat")));

  // Two equal files would also come from a tool that loses the same thing on both packings, so the
  // first file is compared with what was drawn as well.
  const DecodedFile decoded = DecodePictureFile(first);
  for (int p = 1; p <= kPictureCount; ++p) EXPECT_TRUE(decoded.Pictures[p - 1] == Bar(p)) << p;
  // The decoded palette holds three DAC values per entry. This is the green of entry 70: 210 % 64
  // = 18, not its eight-bit form.
  EXPECT_EQ(decoded.Palette[3 * 70 + 1], (70 * 3) % 64);
  EXPECT_TRUE(decoded.Image == FullImage().Indices);
}

TEST_F(PicturesTool, UnpacksPicturesInTheFlashColourOnBlack) {
  SetPicture(4, Bar(4), {10, 200, 30});  // packing keeps only the shapes
  ASSERT_EQ(Tool({"pack", Drawn().string(), At("show.dat")}).Status, kExitSuccess);
  ASSERT_EQ(Tool({"unpack", At("show.dat"), At("out")}).Status, kExitSuccess);
  // The optional is filled in place with an empty image for the reader to write into.
  std::optional<IndexedImage> four(std::in_place);
  ASSERT_EQ(ReadIndexedPng(At("out/picture-04.png"), {}, *four), "");
  // Entry 1 is the flash colour and not the {10, 200, 30} the picture was drawn in.
  EXPECT_EQ(four->Palette, (std::vector<Rgb>{{0, 0, 0}, kFlashColour}));
  EXPECT_EQ(four->Indices[4 * 320], 1);
  EXPECT_EQ(four->Indices[0], 0);
  std::optional<IndexedImage> full(std::in_place);
  ASSERT_EQ(ReadIndexedPng(At("out/full.png"), {}, *full), "");
  EXPECT_EQ(full->Palette, FullImage().Palette);
}

// The desktop icon: the scene's middle, pixel for pixel, in its own colours.
TEST_F(PicturesTool, IconIsTheMiddleOfTheScene) {
  ASSERT_EQ(Tool({"pack", Drawn().string(), At("show.dat")}).Status, kExitSuccess);
  const Outcome made = Tool({"icon", At("show.dat"), At("icon.png")});
  ASSERT_EQ(made.Status, kExitSuccess) << made.Err;
  std::optional<IndexedImage> icon(std::in_place);
  ASSERT_EQ(ReadIndexedPng(At("icon.png"), {}, *icon), "");
  ASSERT_EQ(icon->Width, 192);
  ASSERT_EQ(icon->Height, 192);
  EXPECT_EQ(icon->Palette, FullImage().Palette);
  const IndexedImage scene = FullImage();
  // The 192x192 icon is centred in 320x200, so it starts at x (320 - 192) / 2 = 64 and y (200 -
  // 192) / 2 = 4. The last point checked, 191,191, is the scene's 255,195.
  for (int y : {0, 101, 191}) {
    for (int x : {0, 57, 191})
      EXPECT_EQ(icon->Indices[y * 192 + x], scene.Indices[(4 + y) * 320 + 64 + x]) << x << "," << y;
  }
  EXPECT_EQ(Tool({"icon", At("missing.dat"), At("icon2.png")}).Status, kExitFailure);
  EXPECT_FALSE(std::filesystem::exists(At("icon2.png")));
}

TEST_F(PicturesTool, TakesAPictureThatFillsItsSlot) {
  SetPicture(3, PacksTo(193));
  // Ties the helper to the packer's own count. Without this, a picture that packed smaller than
  // 193 bytes would pass without touching the limit.
  EXPECT_EQ(PackPicture(PacksTo(193)).size(), 193u);
  const Outcome packed = Tool({"pack", Drawn().string(), At("show.dat")});
  EXPECT_EQ(packed.Status, kExitSuccess) << packed.Err;
}

TEST_F(PicturesTool, RefusesAPictureOneByteOverItsSlotAndWritesNothing) {
  SetPicture(3, PacksTo(194));
  // An earlier file stands at the target, so the test can tell a refused pack from one that
  // emptied or replaced it.
  const std::vector<uint8_t> before = {'o', 'l', 'd'};
  folder_.Write("show.dat", before);
  const Outcome packed = Tool({"pack", Drawn().string(), At("show.dat")});
  EXPECT_EQ(packed.Status, kExitFailure);
  EXPECT_NE(packed.Err.find("picture 3 (" + (Drawn() / "picture-03.png").string() +
                            ") packs to 194 bytes, its slot holds 193: 1 byte too many"),
            std::string::npos)
      << packed.Err;
  EXPECT_NE(packed.Err.find("nothing written"), std::string::npos);
  EXPECT_TRUE(Bytes(At("show.dat")) == before);
  EXPECT_FALSE(std::filesystem::exists(At("show.dat.partial")));
}

// --fit: the shortest runs go first, and only as many as it takes; what fits
// already is left alone.
TEST_F(PicturesTool, FitCoarsensAPictureTooBigForItsSlotAndSaysHow) {
  Bitmap busy = PacksTo(600);  // single pixels: far over picture 3's 193 bytes
  // Row 5 lies clear of the single pixels, which end in row 1, and gives the picture one long run
  // that the fitting must keep.
  for (int x = 0; x < 200; ++x) busy.Set(x, 5, true);
  SetPicture(3, busy);
  const Outcome packed = Tool({"--fit", "pack", Drawn().string(), At("show.dat")});
  ASSERT_EQ(packed.Status, kExitSuccess) << packed.Err;
  // Position 0 means the report opens the output; no line comes before it.
  EXPECT_EQ(packed.Out.find("picture 3: runs of up to 1 pixel merged into their neighbours, "), 0u)
      << packed.Out;
  EXPECT_NE(packed.Out.find(" bytes of its slot's 193\n"), std::string::npos) << packed.Out;
  EXPECT_EQ(packed.Out.find("picture 4"), std::string::npos) << packed.Out;
  const DecodedFile decoded = DecodePictureFile(Bytes(At("show.dat")));
  EXPECT_TRUE(decoded.Pictures[3] == Bar(4));  // fitted already: untouched
  for (int x = 0; x < 200; ++x) EXPECT_TRUE(decoded.Pictures[2].At(x, 5)) << x;  // a long run stays

  struct Case {
    uint32_t PacksTo;
    uint32_t Slot;
    uint32_t MergedUpTo;
  };
  // A picture of exactly the slot's size needs no merging. The one of 2000 bytes is all single
  // pixels and one-pixel gaps, so a limit of 1 is enough however far over it is.
  for (const Case c : {Case{193, 193, 0}, Case{194, 193, 1}, Case{2000, 193, 1}}) {
    const FittedPicture fitted = FitPicture(PacksTo(c.PacksTo), c.Slot);
    EXPECT_EQ(fitted.MergedUpTo, c.MergedUpTo) << c.PacksTo;
    EXPECT_LE(fitted.PackedSize, c.Slot) << c.PacksTo;
    // Packs the result again, so a size left over from an earlier pass would be caught.
    EXPECT_EQ(fitted.PackedSize, PackPicture(fitted.Picture).size()) << c.PacksTo;
  }
  // Noise takes many passes, and a later pass turns some pixels back: the
  // count is of the pixels that end up other than they came.
  Bitmap noise;
  // A fixed seed gives the same noise on every run, and the unsigned arithmetic wraps by
  // definition. Bit 16 is taken because the low bits of such a generator repeat quickly: bit 0
  // just alternates.
  uint32_t state = 12345;
  for (uint8_t& pixel : noise.Pixels) {
    state = state * 1103515245u + 12345u;
    pixel = (state >> 16) & 1;
  }
  const FittedPicture fitted = FitPicture(noise, 2000);
  EXPECT_GT(fitted.MergedUpTo, 1u);
  uint32_t differ = 0;
  for (size_t i = 0; i < noise.Pixels.size(); ++i)
    differ += noise.Pixels[i] != fitted.Picture.Pixels[i] ? 1 : 0;
  EXPECT_EQ(fitted.PixelsChanged, differ);
}

TEST_F(PicturesTool, AFolderThatIsNotThereIsOneLine) {
  const Outcome packed = Tool({"pack", At("absent"), At("show.dat")});
  EXPECT_EQ(packed.Status, kExitFailure);
  // The whole text is compared, so a missing folder may not bring a complaint for each of its 37
  // pictures.
  EXPECT_EQ(packed.Err, std::string(kToolName) + ": " + At("absent") +
                            ": not found (no such folder)\n" + kToolName + ": nothing written\n");
}

TEST_F(PicturesTool, RefusesInputItCannotUse) {
  struct Case {
    const char* Name;
    std::function<void()> Spoil;
    std::string Error;
  };
  IndexedImage small = FullImage();
  small.Width = 10;
  small.Height = 10;
  // The indices are cut to 10 * 10 to match the new size, which leaves a sound PNG whose
  // dimensions are its one fault.
  small.Indices.resize(100);
  IndexedImage three = ImageFromBitmap(Bar(6), {255, 255, 255});
  three.Palette.push_back({9, 9, 9});
  // One pixel uses the added third entry, so the image really shows three colours and does not
  // just list a spare one.
  three.Indices[7] = 2;
  const Case cases[] = {
      {"missing picture", [&] { std::filesystem::remove(Drawn() / "picture-05.png"); },
       "picture-05.png: "},
      {"full image too small", [&] { WritePng(Drawn() / "full.png", small); },
       "full.png: it is 10x10, the full-screen image is 320x200"},
      {"full image without a palette", [&] { WriteTrueColourPng(Drawn() / "full.png"); },
       "full.png: not a palette (indexed-colour) PNG"},
      {"not a PNG",
       [&] {
         folder_.Write("drawn/picture-09.png", {1, 2, 3});
       },
       "picture-09.png: not a PNG file"},
      {"three colours", [&] { WritePng(Drawn() / "picture-06.png", three); },
       "picture-06.png: it has more than two colours"},
  };
  for (const Case& c : cases) {
    // Puts back what the case before spoiled, so each run meets one fault and the error can be
    // matched to it.
    SetUp();
    c.Spoil();
    const Outcome packed = Tool({"pack", Drawn().string(), At("show.dat")});
    EXPECT_EQ(packed.Status, kExitFailure) << c.Name;
    EXPECT_NE(packed.Err.find(c.Error), std::string::npos) << c.Name << ": " << packed.Err;
    EXPECT_FALSE(std::filesystem::exists(At("show.dat"))) << c.Name;
  }
}

TEST_F(PicturesTool, InfoListsTheSlotsOfAGoodFile) {
  ASSERT_EQ(Tool({"pack", Drawn().string(), At("show.dat")}).Status, kExitSuccess);
  const Outcome info = Tool({"info", At("show.dat")});
  EXPECT_EQ(info.Status, kExitSuccess);
  // Picture 37's row: number, slot start and size, packed size, end byte.
  const size_t packed = PackPicture(Bar(37)).size();
  std::ostringstream row;
  // The end byte is the last one used, hence the - 1: a packed size of 100 would end at 41558 + 99
  // = 41657.
  row << "     37       41558       8443 " << std::setw(7) << packed << " " << std::setw(9)
      << 41558 + packed - 1 << "\n";
  EXPECT_NE(info.Out.find(row.str()), std::string::npos) << info.Out;
  EXPECT_NE(info.Out.find("\nwell formed\n"), std::string::npos);
}

TEST_F(PicturesTool, InfoReportsABadFileWithAFailingStatus) {
  ASSERT_EQ(Tool({"pack", Drawn().string(), At("show.dat")}).Status, kExitSuccess);
  std::vector<uint8_t> bytes = Bytes(At("show.dat"));
  // Cut from the good bytes before the palette is spoiled below, so each bad file has a single
  // fault.
  folder_.Write("short.dat", std::vector<uint8_t>(bytes.begin(), bytes.begin() + 1000));
  folder_.Write("empty.dat", {});
  // A DAC value has six bits, so 200 is over the highest, 63, while the file's length stays right.
  bytes[kPaletteOffset] = 200;
  folder_.Write("palette.dat", bytes);
  for (const char* name : {"short.dat", "empty.dat", "palette.dat"}) {
    const Outcome info = Tool({"info", At(name)});
    EXPECT_EQ(info.Status, kExitFailure) << name;
    // The verdict belongs to the report on Out even when the status is a failure; Err gets its own
    // line as well.
    EXPECT_NE(info.Out.find("\nnot well formed\n"), std::string::npos) << name;
    EXPECT_EQ(info.Err,
              std::string(kToolName) + ": " + At(name) + " is not a well-formed picture file\n");
    EXPECT_EQ(Tool({"unpack", At(name), At("out")}).Status, kExitFailure) << name;
  }
  // Checked after all three files: a refused unpack may not leave its target folder behind.
  EXPECT_FALSE(std::filesystem::exists(At("out")));
  const Outcome missing = Tool({"info", At("absent.dat")});
  EXPECT_EQ(missing.Status, kExitFailure);
  EXPECT_EQ(missing.Err, std::string(kToolName) + ": " + At("absent.dat") + ": not found\n");
}

TEST(PicturesToolUsage, BadUsageIsOneLineAndStatus64) {
  // The less plain cases are a colour that is not hexadecimal, an option with its value missing,
  // and a good --background given to info, which has no use for it.
  const std::vector<std::vector<std::string>> cases = {
      {},
      {"frob"},
      {"pack", "dir"},
      {"info", "a", "b"},
      {"unpack", "a"},
      {"--bogus", "info", "a"},
      {"pack", "--background", "zz0000", "a", "b"},
      {"pack", "a", "b", "--background"},
      {"--background", "ffffff", "info", "a"},
  };
  for (const std::vector<std::string>& args : cases) {
    const Outcome outcome = Tool(args);
    EXPECT_EQ(outcome.Status, kExitUsage) << testing::PrintToString(args);
    EXPECT_EQ(std::count(outcome.Err.begin(), outcome.Err.end(), '\n'), 1) << outcome.Err;
    // rfind from position 0 can match at the start alone, so this tests that the line begins with
    // the program's name.
    EXPECT_EQ(outcome.Err.rfind("quarrytone-pictures: ", 0), 0u) << outcome.Err;
  }
}

TEST(PicturesToolUsage, HelpAndVersion) {
  const Outcome help = Tool({"--help"});
  EXPECT_EQ(help.Status, kExitSuccess);
  EXPECT_NE(help.Out.find("pack DIR FILE"), std::string::npos);
  EXPECT_NE(help.Out.find("--background RRGGBB"), std::string::npos);
  const Outcome version = Tool({"--version"});
  EXPECT_EQ(version.Status, kExitSuccess);
  EXPECT_EQ(version.Out, VersionLine("quarrytone-pictures") + "\n");
}

}  // namespace
}  // namespace pictures
