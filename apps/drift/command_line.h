#pragma once
// The drift command line: the commands, their flags and the one way a command fails.
// CLI11 stays inside command_line.cpp; the commands see only these flags, and each
// shared flag (--store, --seed, --laps, --level, --scene, the output files) is defined
// here once, with its one set of checks.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/math.h"

namespace CLI {
class App;
}

namespace cli {

// One command's flags.
class Flags {
 public:
  explicit Flags(CLI::App& command) : command_(&command) {}

  // The progress file; never empty ("" would mean the player's own store).
  Flags& Store(std::string& path, const std::string& help = "progress file (default: the user's own)");
  // A seed of the shared random generator: a whole number 0..2^64-1, never wrapped.
  Flags& Seed(std::uint64_t& seed);
  Flags& Laps(std::optional<int>& laps, const std::string& help = "laps");
  Flags& Level(std::optional<int>& level, const std::string& help = "catalogue index of the level");
  // A scene by name; `only`, when given, the names it may be.
  Flags& Scene(std::string& scene, const std::string& help, std::vector<std::string> only = {});
  // A file or folder the command writes (--record, --telemetry, --screenshot, --out).
  Flags& Output(const std::string& name, std::string& path, const std::string& help, const std::string& type,
                bool required = false);
  // The file a command reads, named without a flag.
  Flags& Input(const std::string& name, std::string& path, const std::string& help, const std::string& type);
  // One or more of them.
  Flags& Inputs(const std::string& name, std::vector<std::string>& paths, const std::string& help, const std::string& type);
  // A non-empty word (a character's name), or one of `only`.
  Flags& Word(const std::string& name, std::string& value, const std::string& help, std::vector<std::string> only = {});
  // One of `only`, handed to `on`.
  Flags& Word(const std::string& name, std::function<void(const std::string&)> on, const std::string& help,
              std::vector<std::string> only);
  Flags& Number(const std::string& name, int& value, int lo, int hi, const std::string& help);
  // A number 0..1.
  Flags& Fraction(const std::string& name, std::optional<float>& value, const std::string& help);
  Flags& Switch(const std::string& name, bool& value, const std::string& help);
  Flags& Switch(const std::string& name, std::function<void()> on, const std::string& help);
  // "X,Y" screen points, repeatable.
  Flags& Points(const std::string& name, std::vector<engine::Vec2>& points, const std::string& help);
  Flags& Footer(const std::string& text);

 private:
  CLI::App* command_;
};

class CommandLine {
 public:
  CommandLine(const std::string& about, const std::string& footer);
  ~CommandLine();
  CommandLine(const CommandLine&) = delete;
  CommandLine& operator=(const CommandLine&) = delete;

  // A command and what it does once its flags are read. Every command but those with
  // `needsResources` false reads the game's data and stops with one line without it.
  // "report merge" is the command merge of the command report, added before it.
  Flags Command(const std::string& name, const std::string& help, std::function<int()> run, bool needsResources = true);
  // The command's exit code; 0 after help or the version, 2 when the words are wrong.
  int Run(int argc, char** argv);

 private:
  struct Entry {
    CLI::App* app;
    std::function<int()> run;
    bool needsResources;
  };
  std::unique_ptr<CLI::App> app_;
  std::string footer_;
  std::vector<Entry> commands_;
};

// "drift: <what>" on stderr, on one line; returns the exit code 2.
int Fail(const std::string& what);
// The same as a remark that is not a failure (a fallback, a cap): one line on stderr.
void Say(const std::string& what);

// Every command but plot reads the game's data: false, and said, when it is not found.
bool ResourcesFound();

}  // namespace cli
