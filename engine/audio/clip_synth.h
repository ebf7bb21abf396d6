#pragma once
#include <memory>
#include <string_view>

#include "engine/audio/audio_clip.h"

namespace engine {

// The game's sounds, made from code: each returns a clip with mono samples at
// kSynthRate. Loops (engine, squeal) hold whole cycles so they repeat without a click.
namespace synth {

inline constexpr int kSynthRate = 22050;
inline constexpr float kEngineBaseHz = 55.0f;  // the engine note at pitch 1

std::shared_ptr<AudioClip> EngineNote();   // "Engine", loops
std::shared_ptr<AudioClip> TyreSqueal();   // "Skid", loops
std::shared_ptr<AudioClip> Impact();       // "Impact"
std::shared_ptr<AudioClip> UiClick();      // "Click"
std::shared_ptr<AudioClip> Purchase();     // "Purchase": a rising chime
std::shared_ptr<AudioClip> Refusal();      // "Refusal": a low double buzz
std::shared_ptr<AudioClip> MusicLoop();    // "Music": a soft eight-second pad

// Fills the samples of a clip that has none, by what its name says it is (engine,
// skid or squeal, crash, impact or hit, click or button, buy, purchase, coin or unlock,
// error, deny or alert, music or theme); other names get a soft blip. Once per clip.
void FillSamples(AudioClip& clip);

}  // namespace synth
}  // namespace engine
