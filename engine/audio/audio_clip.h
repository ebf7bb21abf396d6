#pragma once
#include <memory>
#include <string>

namespace engine {

// A sound; only its name and length matter to the engine (the frontend plays it).
class AudioClip {
 public:
  AudioClip(std::string name_, float lengthSeconds) : name(std::move(name_)), length(lengthSeconds) {}
  static std::shared_ptr<AudioClip> Create(std::string name, float lengthSeconds) {
    return std::make_shared<AudioClip>(std::move(name), lengthSeconds);
  }

  std::string name;
  float length;  // seconds at pitch 1
};

}  // namespace engine
