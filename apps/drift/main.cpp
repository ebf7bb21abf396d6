// The game executable: a headless race with a bot at the wheel, or the menu demo.
#include <charconv>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "content/menu_demo.h"
#include "content/race_scene.h"
#include "content/scenes/garage_scene.h"
#include "engine/core/random.h"
#include "engine/input/input.h"
#include "content/race_runner.h"
#include "content/resource_root.h"
#include "engine/core/log.h"
#include "engine/scene/runtime.h"
#include "engine/store/store.h"
#include "content/race_bot.h"
#include "game/race/laps_manager.h"
#include "engine/app/application.h"
#ifdef DRIFT_HAS_FRONTEND
#include "frontend/window.h"
#endif

namespace {

int Usage() {
  std::fputs(
      "usage: drift race [--level N] [--laps L] [--seed S] [--store PATH] [--json]\n"
      "                  [--character NAME] [--ai N] [--no-spawner]\n"
      "       drift play [--scene NAME | --level N] [--laps L] [--seed S] [--store PATH] [--bot]\n"
      "                  [--click X,Y]... [--screenshot PNG]\n"
      "         (without --level the garage \"_Menu\" opens; --click taps a screen point of\n"
      "          1920 x 1080, y up, before the screenshot)\n"
      "       drift menu-demo [--store PATH]\n",
      stderr);
  return 2;
}

template <class T>
bool ParseNumber(std::string_view text, T& out) {
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
  return ec == std::errc() && end == text.data() + text.size();
}

// "X,Y" in screen pixels.
bool ParsePoint(std::string_view text, std::vector<engine::Vec2>& out) {
  const size_t comma = text.find(',');
  int x = 0, y = 0;
  if (comma == std::string_view::npos || !ParseNumber(text.substr(0, comma), x) || !ParseNumber(text.substr(comma + 1), y))
    return false;
  out.push_back({static_cast<float>(x), static_cast<float>(y)});
  return true;
}

// What `race` and `play` take; `play` falls back to `race` without a display, so both parse all of it.
struct CommandOptions {
  content::RaceOptions race;
  bool json = false;
  bool bot = false;        // play: the bot drives (race: it always does)
  std::string screenshot;  // play: picture of the finish screen (or of the scene), then exit
  std::string scene;       // play: the scene to open instead of a race
  std::vector<engine::Vec2> clicks;  // play: taps before the screenshot
};

// False (with a message) on a bad argument.
bool ParseCommandOptions(int argc, char** argv, CommandOptions& command) {
  content::RaceOptions& options = command.race;
  for (int i = 2; i < argc; ++i) {
    std::string_view arg = argv[i];
    auto value = [&](std::string_view& out) {
      if (i + 1 >= argc) return false;
      out = argv[++i];
      return true;
    };
    std::string_view v;
    int n = 0;
    if (arg == "--json") {
      command.json = true;
    } else if (arg == "--bot") {
      command.bot = true;
    } else if (arg == "--screenshot" && value(v) && !v.empty()) {
      command.screenshot = std::string(v);
    } else if (arg == "--scene" && value(v) && !v.empty()) {
      command.scene = std::string(v);
    } else if (arg == "--click" && value(v) && ParsePoint(v, command.clicks)) {
    } else if (arg == "--no-spawner") {
      options.offroadSpawner = false;
    } else if (arg == "--level" && value(v) && ParseNumber(v, n)) {
      options.level = n;
    } else if (arg == "--laps" && value(v) && ParseNumber(v, n)) {
      options.laps = n;
    } else if (arg == "--ai" && value(v) && ParseNumber(v, n) && n >= 0 && n <= 32) {
      options.aiCars = n;
    } else if (arg == "--seed" && value(v) && ParseNumber(v, options.seed)) {
    } else if (arg == "--store" && value(v) && !v.empty()) {
      options.storePath = std::string(v);
    } else if (arg == "--character" && value(v)) {
      options.character = std::string(v);
    } else {
      std::fprintf(stderr, "drift: bad argument '%s'\n", argv[i]);
      return false;
    }
  }
  return true;
}

int Race(int argc, char** argv) {
  CommandOptions command;
  if (!ParseCommandOptions(argc, argv, command)) return Usage();
  content::RaceOptions& options = command.race;
  const bool json = command.json;
  if (json) options.progressEvery = 0.0f;
  if (!command.screenshot.empty()) std::fputs("drift: no window, so no screenshot\n", stderr);
  std::string error;
  auto result = content::RunRace(options, std::cout, error);
  if (!result) {
    std::fprintf(stderr, "drift: %s\n", error.c_str());
    return 2;
  }
  if (json) content::PrintResultJson(*result, std::cout);
  else content::PrintResult(*result, std::cout);
  return result->finished ? 0 : 1;
}

// The race in a window, driven from the keyboard (or by the bot with --bot).
int Play(int argc, char** argv) {
  CommandOptions command;
  if (!ParseCommandOptions(argc, argv, command)) return Usage();
  content::RaceOptions& options = command.race;
  const bool bot = command.bot;
  const std::string& screenshot = command.screenshot;
#ifdef DRIFT_HAS_FRONTEND
  std::string error;
  frontend::WindowOptions windowOptions;
  windowOptions.keyboardAxes = !bot;
  auto window = frontend::Window::DisplayAvailable() ? frontend::Window::Open(windowOptions, &error) : nullptr;
  if (window) {
    std::string path = options.storePath.empty() ? engine::Store::DefaultPath() : options.storePath;
    engine::Runtime runtime(std::make_unique<engine::Store>(path));
    content::PrepareGame(runtime);
    runtime.Service<engine::Application>().allowExternalOpen = true;
    window->PumpEvents(runtime);  // the screen size, before the first scene is built
    // The garage is the first screen; --level races at once.
    const bool race = command.scene.empty() && options.level.has_value();
    if (race) {
      if (!content::StartRace(runtime, options, error)) {
        std::fprintf(stderr, "drift: %s\n", error.c_str());
        return 2;
      }
    } else {
      content::AddGameScenes(runtime);
      engine::Random::Shared().Seed(options.seed);
      if (!runtime.LoadScene(command.scene.empty() ? content::kGarageScene : command.scene)) {
        std::fprintf(stderr, "drift: no scene named %s\n", command.scene.c_str());
        return 2;
      }
    }
    if (bot) {
      // Kept across loads, so it drives again after a restart from the finish screen.
      engine::GameObject& driver = runtime.PersistentScene().CreateObject("RaceBot");
      driver.AddComponent<content::RaceBot>();
    }
    if (screenshot.empty()) {
      window->Run(runtime);
    } else if (!race) {
      // The screen, tapped where asked, each tap given time to show its result.
      runtime.onRender = [&] { window->Render(runtime); };
      auto frames = [&](int n) {
        for (int i = 0; i < n && window->PumpEvents(runtime, 1.0f / 60.0f); ++i) runtime.Frame(1.0f / 60.0f);
      };
      frames(10);
      auto& input = runtime.Service<engine::Input>();
      for (const engine::Vec2& at : command.clicks) {
        input.SetPointer(at);
        input.PressMouse(0);
        frames(1);
        input.ReleaseMouse(0);
        frames(20);
      }
      runtime.onRender = nullptr;
      if (!window->SaveScreenshot(screenshot)) std::fprintf(stderr, "drift: cannot write %s\n", screenshot.c_str());
    } else {
      // The race as fast as it draws, then a picture of the revealed finish screen.
      runtime.onRender = [&] { window->Render(runtime); };
      auto revealed = [] {
        auto* laps = game::LapsManager::instance.Get();
        return laps && laps->finished && laps->positionsAnimators.empty();
      };
      while (window->PumpEvents(runtime, 1.0f / 60.0f) && !revealed() && runtime.GetTime().time < 900.0f)
        runtime.Frame(1.0f / 60.0f);
      runtime.onRender = nullptr;
      if (!window->SaveScreenshot(screenshot)) std::fprintf(stderr, "drift: cannot write %s\n", screenshot.c_str());
    }
    runtime.GetStore().Flush();
    return 0;
  }
  std::fprintf(stderr, "drift: no window (%s); racing headless instead\n",
               error.empty() ? "no display" : error.c_str());
#else
  std::fputs("drift: built without the window frontend; racing headless instead\n", stderr);
#endif
  return Race(argc, argv);
}

int MenuDemo(int argc, char** argv) {
  std::string store;
  for (int i = 2; i < argc; ++i) {
    if (std::strcmp(argv[i], "--store") == 0 && i + 1 < argc) store = argv[++i];
    else return Usage();
  }
  engine::Runtime runtime(std::make_unique<engine::Store>(store.empty() ? engine::Store::DefaultPath() : store));
  runtime.GetResources().SetRoot(content::ResourceRoot());
  content::RegisterMenuDemoScenes(runtime);
  return content::RunMenuDemo(runtime, std::cout);
}

}  // namespace

int main(int argc, char** argv) {
  // Plain `drift` plays: in a window where there is a display, headless otherwise.
  if (argc < 2) return Play(argc, argv);
  std::string_view command = argv[1];
  if (command == "race") return Race(argc, argv);
  if (command == "play") return Play(argc, argv);
  if (command == "menu-demo") return MenuDemo(argc, argv);
  return Usage();
}
