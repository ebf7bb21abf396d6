#pragma once
#include <string>
#include <string_view>

#include "content/tracks/track_builder.h"

namespace content {

// A circuit as its track file describes it (content/resources/tracks/<name>.json):
// corner points with radius, height, banking and kerbs; road width; grid; pit;
// trackside objects. The centre line is the corners rounded by their radii;
// height and banking blend from corner to corner along it.
struct TrackFile {
  TrackSetup desc;
  std::string character;  // one line on what kind of circuit it is
};

// Reads one track file. Never fails: bad fields are logged with the file and field
// name and keep their defaults; fewer than three good corners give the fallback loop.
TrackFile TrackFromJson(std::string_view fileName, std::string_view text);

// The track file `name` of the resource folder "tracks", or the fallback loop
// (logged) when there is none.
TrackFile LoadTrackFile(std::string_view name);

// A plain loop that always builds: used when a track file is missing or unusable.
TrackSetup FallbackTrack();

// The length of a built centreline as the level files show it ("2.4 km").
std::string LengthText(float metres);

// Length of a closed centreline, in metres.
float LoopLength(const std::vector<engine::Vec3>& loop);

}  // namespace content
