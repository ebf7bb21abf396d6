#pragma once
#include <cstdint>
#include <iosfwd>
#include <string>

namespace content {

struct TourOptions {
  std::string storePath;  // "" = the player's own store
  uint64_t seed = 1;
  int laps = 1;           // the lap count the tour picks on the level select screen
  int maxRaces = 16;      // lap races at most, before it gives up earning
  float frameDelta = 1.0f / 60.0f;
};

// The whole game played headless from its first screen by a bot that uses only what
// a player uses: taps through each scene's event system and the input axes. Title ->
// garage (the costume menu seeds a new player's XP) -> a character -> level select ->
// a lap race to the finish screen -> the garage -> a colour and a locked level bought
// with the XP earned -> the new level raced -> the race of the game's own cars from
// the character store. Prints each screen's labels and a summary. 0 when every step
// did what a player expects; 2 when the store cannot be used (`error` says why).
int RunGameTour(const TourOptions& options, std::ostream& out, std::string& error);

}  // namespace content
