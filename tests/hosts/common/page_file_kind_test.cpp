// The page tells a dropped module from pictures in JavaScript of its own: its
// numbers must be the module's and the picture file's, as the C++ headers
// give them, or a file would play on the page as something else than in the
// window.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "module/module_format.h"
#include "show/picture_format.h"

namespace {

std::string PageSource(const char* name) {
  std::ifstream in(std::string(QUARRYTONE_SOURCE_DIR) + "/src/hosts/web/page/" + name);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

TEST(PageFileKind, ReadsTheSignatureAndTheSizesTheHeadersGive) {
  const std::string script = PageSource("file_kind.js");
  ASSERT_FALSE(script.empty());
  const std::string signature(reinterpret_cast<const char*>(kSignature), sizeof kSignature);
  EXPECT_NE(script.find("subarray(" + std::to_string(kSignatureAt) + ", " +
                        std::to_string(kSignatureAt + sizeof kSignature) + ")"),
            std::string::npos);
  EXPECT_NE(script.find("'" + signature + "'"), std::string::npos);
  EXPECT_NE(
      script.find("= " + std::to_string(kPictureBlockSize) + " + " +
                  std::to_string(kFullPaletteSize) + " + " + std::to_string(kFullImageSize) + ";"),
      std::string::npos);
}

}  // namespace
