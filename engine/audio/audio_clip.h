#pragma once
#include <memory>
#include <string>
#include <vector>

namespace engine {

// A sound: its name and length time it in the engine; its mono samples (made by
// engine/audio/clip_synth, or filled from the name when first mixed) are what is heard.
class AudioClip {
 public:
  AudioClip(std::string name_, float lengthSeconds) : name(std::move(name_)), length(lengthSeconds) {}
  static std::shared_ptr<AudioClip> Create(std::string name, float lengthSeconds) {
    return std::make_shared<AudioClip>(std::move(name), lengthSeconds);
  }

  std::string name;
  float length;  // seconds at pitch 1
  std::vector<float> samples;  // mono, -1..1; shorter than `length` loops over it
  int sampleRate = 0;
};

}  // namespace engine
