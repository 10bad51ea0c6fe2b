// The instruments' samples, made in code: drums, bass, lead, pads and effects.
// A score names a recipe for each of its instruments.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace song {

struct SynthSample {
  std::vector<uint8_t> Data;  // unsigned 8-bit, starting on the centre line
  bool Loop = false;
  uint32_t LoopBegin = 0;
  uint32_t LoopEnd = 0;  // first byte after the loop
  uint32_t C2Speed = 0;
  // The pitch that the note byte 40h plays, in semitones from C-0 (48 is C-4).
  int NativePitch = 48;
};

// The recipe names, in a fixed order, as one line: "kick, snare, ...".
std::string RecipeNameList();

// Makes the sample of a recipe; nullopt for an unknown name.
std::optional<SynthSample> Synthesise(std::string_view recipe);

namespace recipes {
// Drums and effects (drums.cpp).
SynthSample Kick();
SynthSample Snare();
SynthSample Clap();
SynthSample Hat();
SynthSample OpenHat();
SynthSample Crash();
SynthSample Tom();
SynthSample Zap();
SynthSample Riser();
// Pitched instruments (tones.cpp).
SynthSample Bass();
SynthSample Lead();
SynthSample Pluck();
SynthSample Stab();
SynthSample StabMajor();
SynthSample PadMinor();
SynthSample PadMajor();
}  // namespace recipes

}  // namespace song
