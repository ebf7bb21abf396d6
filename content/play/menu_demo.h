#pragma once
#include <iosfwd>

#include "engine/scene/runtime.h"
#include "engine/scene/scene.h"

namespace content {

// Scene-list names of the menu demo: entry 0 is the demo, entry 1 the scene
// the settings panel's exit returns to.
inline constexpr const char* kMenuDemoScene = "MenuDemo";
inline constexpr const char* kMenuDemoLobbyScene = "MenuDemoLobby";

// The in-race menu frame as the race scenes carry it: pause button, menu panel,
// settings panel, rating prompt and a few utility behaviours.
void BuildMenuDemoScene(engine::Scene& scene);
// Adds the demo's two scene-list entries (call on a runtime with an empty scene list,
// so the lobby is entry 1).
void RegisterMenuDemoScenes(engine::Runtime& runtime);

// Plays the demo headless for some seconds of game time through the event system
// and the widgets, printing what it shows. 0 when everything behaved as expected.
int RunMenuDemo(engine::Runtime& runtime, std::ostream& out);

}  // namespace content
