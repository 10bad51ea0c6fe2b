/*
 * Turns the picture source and a font into a folder of PNGs, holding everything in memory until it
 * is known to fit. RunPictureMaker has Parse fill a Request, then Make reads the source, parses it
 * and renders each picture with the one Font. AllFit measures the packed sizes against the slots,
 * and only if it agrees does WriteAll render the dusk scene and write the set. Faults in the files
 * travel as exceptions up to RunPictureMaker, which turns them into one message and a failure
 * status.
 */
#include "pictures/maker/maker.h"

#include <array>
#include <cstdio>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "pictures/commands.h"
#include "pictures/layout.h"
#include "pictures/maker/picture_source.h"
#include "pictures/maker/scene.h"
#include "pictures/two_colour.h"
#include "support/command_line.h"
#include "support/exit_codes.h"
#include "support/input_file.h"
#include "support/output_file.h"

namespace pictures {
namespace {

// The picture source is a few pages of text.
constexpr size_t kMostSourceBytes = 1 << 20;
constexpr const char* kName = "quarrytone-make-pictures";
constexpr const char* kHelp =
    "Usage: quarrytone-make-pictures --font FONT [--sizes] SOURCE DIR\n"
    "Draws the 37 pictures described in SOURCE, with words in the TrueType FONT,\n"
    "and the full-screen dusk scene, into DIR as picture-01.png .. picture-37.png\n"
    "(white on black) and full.png. Nothing is written when a picture would not\n"
    "fit its slot in the picture data file.\n"
    "\n"
    "Options:\n"
    "  --font FILE   the TrueType font for the words (required)\n"
    "  --sizes       list each picture's packed size against its slot\n"
    "  -h, --help, --version\n";

constexpr Rgb kWhite = {255, 255, 255};

struct Request {
  std::string Font;
  std::string Source;
  std::string Directory;
  bool Sizes = false;
};

// Hands back the usage status, so that Parse can report and return in one statement.
int Usage(std::ostream& err, const std::string& message) {
  err << kName << ": " << message << "\n";
  return exit_codes::kUsage;
}

const Option<Request> kOptions[] = {
    {{"--font", "", "FILE"}, [](std::string_view v, Request& r) { return PathValue(v, r.Font); }},
    {{"--sizes", "", ""}, [](std::string_view, Request& r) { return SetFlag(r.Sizes); }},
};

// Returns -1 when the request is complete, else the exit status to end with.
int Parse(const std::vector<std::string>& args, Request* request, std::ostream& out,
          std::ostream& err) {
  const std::vector<const char*> pointers = ArgumentPointers(args);
  const ParsedCommandLine line = ParseOptions<Request>(pointers, kOptions, {}, *request);
  // Comes before the checks below: a command line answered here ends the run, so it needs neither
  // --font nor the two operands.
  if (std::optional<int> status = AnswerCommandLine(line, kName, kHelp, out, err)) return *status;
  if (request->Font.empty()) return Usage(err, "--font is required (see --help)");
  if (line.Operands.size() != 2)
    return Usage(err, "give the SOURCE file and the output DIR (see --help)");
  request->Source = line.Operands[0];
  request->Directory = line.Operands[1];
  return -1;
}

// Packs each picture just to measure it, and goes on after a misfit so that one run names them
// all. A picture exactly as large as its slot fits.
bool AllFit(const std::array<Bitmap, kPictureCount>& pictures, bool list, std::ostream& out,
            std::ostream& err) {
  bool fit = true;
  for (int p = 1; p <= kPictureCount; ++p) {
    const size_t packed = PackPicture(pictures[static_cast<size_t>(p - 1)]).size();
    const Slot slot = PictureSlot(p);
    if (list) out << "picture " << p << ": " << packed << " of " << slot.Size << " bytes\n";
    if (packed > slot.Size) {
      err << kName << ": picture " << p << " packs to " << packed << " bytes, its slot holds "
          << slot.Size << "\n";
      fit = false;
    }
  }
  return fit;
}

// Throws where a file cannot be written.
void WriteAll(const std::array<Bitmap, kPictureCount>& pictures, const std::string& directory) {
  // All 38 images, the scene included, are gathered before the single call that writes them.
  std::vector<std::pair<std::string, IndexedImage>> set;
  for (int p = 1; p <= kPictureCount; ++p)
    set.emplace_back(PictureFileName(p),
                     ImageFromBitmap(pictures[static_cast<size_t>(p - 1)], kWhite));
  set.emplace_back(kFullImageFileName, RenderDuskQuarry());
  WritePictureSet(directory, set);
}

// Throws at the first fault in the source, the font or a write.
int Make(const Request& request, std::ostream& out, std::ostream& err) {
  std::vector<uint8_t> bytes;
  if (std::string error = ReadRegularFile(request.Source, kMostSourceBytes, bytes); !error.empty())
    throw FileError(request.Source, error);
  // The parser gets a view into `bytes`, not a copy, and the file's name for its error messages.
  const std::vector<PictureSource> sources = ParsePictureSource(
      std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()), request.Source);
  const Font font(request.Font);
  std::array<Bitmap, kPictureCount> pictures;
  // Relies on the parser's promise of every picture once, in number order: sources[0] is picture 1
  // and lands in pictures[0].
  for (size_t i = 0; i < pictures.size(); ++i) pictures[i] = RenderPicture(sources[i], font);
  if (!AllFit(pictures, request.Sizes, out, err)) {
    err << kName << ": nothing written\n";
    return kExitFailure;
  }
  WriteAll(pictures, request.Directory);
  return kExitSuccess;
}

}  // namespace

int RunPictureMaker(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  Request request;
  // Exit statuses are zero or more, so Parse's -1 is the one value that lets the run go on.
  if (const int status = Parse(args, &request, out, err); status >= 0) return status;
  try {
    return Make(request, out, err);
  } catch (const std::exception& problem) {
    err << kName << ": " << problem.what() << "\n";
    return kExitFailure;
  }
}

}  // namespace pictures
