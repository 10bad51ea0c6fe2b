/*
 * Maps recipe names to the functions that make their samples. One table serves both the printed
 * list and the lookup, so a name added there reaches both.
 */
#include "song/synth/recipes.h"

#include <array>

namespace song {
namespace {

struct Entry {
  std::string_view Name;
  SynthSample (*Make)();
};

// The size must match the list: a surplus entry does not compile, while a missing one leaves an
// empty name with a null Make, which Synthesise("") would call.
constexpr std::array<Entry, 16> kRecipes = {{
    {"kick", recipes::Kick},
    {"snare", recipes::Snare},
    {"clap", recipes::Clap},
    {"hat", recipes::Hat},
    {"openhat", recipes::OpenHat},
    {"crash", recipes::Crash},
    {"tom", recipes::Tom},
    {"zap", recipes::Zap},
    {"riser", recipes::Riser},
    {"bass", recipes::Bass},
    {"lead", recipes::Lead},
    {"pluck", recipes::Pluck},
    {"stab", recipes::Stab},
    {"stabmajor", recipes::StabMajor},
    {"padminor", recipes::PadMinor},
    {"padmajor", recipes::PadMajor},
}};

}  // namespace

std::string RecipeNameList() {
  std::string list;
  for (const Entry& entry : kRecipes) list.append(list.empty() ? "" : ", ").append(entry.Name);
  return list;
}

std::optional<SynthSample> Synthesise(std::string_view recipe) {
  for (const Entry& entry : kRecipes)
    if (entry.Name == recipe) return entry.Make();
  return std::nullopt;
}

}  // namespace song
