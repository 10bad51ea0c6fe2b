/*
 * Compares where the upload ended with the memory fitted and, if it went past, walks the
 * instruments to sort the samples affected into cut and missing. Both lists then go into one line
 * of text.
 */
#include "hosts/common/card_fit.h"

#include "module/song_data.h"

namespace {

constexpr uint8_t kSampledInstrument = 1;

}  // namespace

std::string SamplesPastCardMemory(uint32_t card_memory_kib) {
  const uint64_t fitted = uint64_t{card_memory_kib} * 1024;
  if (UploadCursor <= fitted) return {};
  std::string cut, missing;
  int missing_count = 0;
  // Instruments count from 1, and the second bound keeps the index within kMaxInstruments whatever
  // count the module gives.
  for (uint16_t i = 1; i <= SongData.InstrumentCount && i <= kMaxInstruments; ++i) {
    const InstrumentRecord& sample = SongData.Instruments[i];
    if (sample.Type != kSampledInstrument || sample.Length <= 0) continue;
    const uint64_t start = static_cast<uint32_t>(sample.CardAddress);
    // With 256 KiB (262144 bytes), a sample of 1000 bytes at 262000 ends at 263001 and is cut
    // after 144.
    const uint64_t end = start + static_cast<uint64_t>(sample.Length) + 1;  // and the loop's byte
    if (end <= fitted) continue;
    if (start >= fitted) {
      missing += (missing.empty() ? "" : ", ") + std::to_string(i);
      ++missing_count;
    } else {
      // Only the sample across the end can be cut: the upload goes in order.
      cut = "sample " + std::to_string(i) + " cut short after " + std::to_string(fitted - start) +
            " of its " + std::to_string(sample.Length) + " bytes";
    }
  }
  std::string line = "card memory " + std::to_string(card_memory_kib) + " KiB holds " +
                     std::to_string(fitted) + " of the " + std::to_string(UploadCursor) +
                     " bytes the samples take:";
  if (!cut.empty()) line += " " + cut + ";";
  if (!missing.empty())
    line +=
        std::string(missing_count > 1 ? " samples " : " sample ") + missing + " not on the card;";
  // The last character is a colon or semicolon here; a comma leads into the closing words.
  line.back() = ',';
  return line + " silent where missing";
}
