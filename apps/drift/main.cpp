// The game executable: a headless race with a bot at the wheel, or the menu demo.
#include <charconv>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <optional>
#include <string>
#include <string_view>

#include "content/menu_demo.h"
#include "content/race_runner.h"
#include "content/resource_root.h"
#include "engine/core/log.h"
#include "engine/scene/runtime.h"
#include "engine/store/store.h"

namespace {

int Usage() {
  std::fputs(
      "usage: drift race [--level N] [--laps L] [--seed S] [--store PATH] [--json]\n"
      "                  [--character NAME] [--ai N] [--no-spawner]\n"
      "       drift menu-demo [--store PATH]\n",
      stderr);
  return 2;
}

template <class T>
bool ParseNumber(std::string_view text, T& out) {
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
  return ec == std::errc() && end == text.data() + text.size();
}

int Race(int argc, char** argv) {
  content::RaceOptions options;
  bool json = false;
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
      json = true;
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
      return Usage();
    }
  }
  if (json) options.progressEvery = 0.0f;
  // Game log lines would mix with the results; they go to stderr only for errors worth seeing.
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
  if (argc < 2) return Usage();
  std::string_view command = argv[1];
  if (command == "race") return Race(argc, argv);
  if (command == "menu-demo") return MenuDemo(argc, argv);
  return Usage();
}
