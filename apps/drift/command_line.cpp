/*
 * Defines the commands and flags on top of CLI11 and runs the one the user picked. Command adds a
 * CLI11 subcommand with its callback and returns a Flags, whose chained calls bind options
 * straight to the caller's variables along with their checks. Run then parses the words, which
 * fills those variables, and calls the chosen command's callback. The bound variables therefore
 * have to outlive Run. Wrong words end in one line on stderr and exit code 2.
 */
#include "command_line.h"

#include <CLI/CLI.hpp>

#include <charconv>
#include <cstdint>
#include <cstdio>
#include <string_view>
#include <type_traits>

#include "content/resource_root.h"
#include "engine/core/log.h"
#include "game/progression/level_so.h"

namespace cli {

namespace {

// The whole text has to be the number: "12a" fails because the end is not reached, and a value too
// large for T fails through the error code. from_chars also takes no leading space or plus sign.
template <class T>
bool ParseNumber(std::string_view text, T& out) {
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
  return ec == std::errc() && end == text.data() + text.size();
}

// "X,Y" in screen pixels.
bool ParsePoint(std::string_view text, engine::Vec2& out) {
  const size_t comma = text.find(',');
  int x = 0, y = 0;
  // Splits at the first comma, so in "1,2,3" the second part is "2,3" and is refused. `out` is
  // written only when both numbers are good.
  if (comma == std::string_view::npos || !ParseNumber(text.substr(0, comma), x) || !ParseNumber(text.substr(comma + 1), y))
    return false;
  out = {static_cast<float>(x), static_cast<float>(y)};
  return true;
}

// CLI11 takes the word after an option as its value even when it is the next
// option ("--laps --json"): that is a missing value, and is reported as one. An
// empty value is no value either.
const CLI::Validator kValue(
    [](std::string& v) {
      if (v.empty()) return std::string("the value is empty");
      // A dash followed by a digit is a negative number and passes on to the range check, and so
      // does a lone "-". "--json" or "-x" counts as the next option. An empty string returned from
      // a check means the value is accepted.
      const bool option = v.size() > 1 && v[0] == '-' && !(v[1] >= '0' && v[1] <= '9');
      return option ? "the value is missing (" + v + " is the next option)" : std::string();
    },
    "");

// A whole number lo..hi, said plainly when it is not.
template <class T>
CLI::Validator WholeNumber(T lo, T hi) {
  return CLI::Validator(
      [lo, hi](std::string& v) {
        // from_chars reads a minus sign into a signed type only; a sign never wraps.
        long long n = 0;
        unsigned long long u = 0;
        // T picks the parse, so the full unsigned 64-bit range works as well as negative bounds. A
        // value too long for either makes `ok` false but still consists of digits.
        const bool ok = std::is_signed_v<T> ? ParseNumber(std::string_view(v), n) : ParseNumber(std::string_view(v), u);
        const size_t sign = v.starts_with('-') ? 1 : 0;
        const bool digits = v.size() > sign && v.find_first_not_of("0123456789", sign) == std::string::npos;
        // Shape is tested before range so the message fits the mistake: "3.5" is not a whole
        // number, while "-1" for a seed or a number of thirty digits is reported as out of range.
        if (!digits) return "'" + v + "' is not a whole number";
        const bool inRange = ok && (std::is_signed_v<T> ? n >= static_cast<long long>(lo) && n <= static_cast<long long>(hi)
                                                        : u >= static_cast<unsigned long long>(lo) &&
                                                              u <= static_cast<unsigned long long>(hi));
        if (!inRange) return v + " is not in " + std::to_string(lo) + ".." + std::to_string(hi);
        return std::string();
      },
      std::to_string(lo) + ".." + std::to_string(hi));
}

// The callback runs only when the flag is given, so an empty optional tells the command that the
// user chose nothing.
CLI::Option* Optional(CLI::App& command, const std::string& name, std::optional<int>& value, const std::string& help) {
  return command.add_option_function<int>(name, [&value](const int& n) { value = n; }, help)->check(kValue);
}

}  // namespace

Flags& Flags::Store(std::string& path, const std::string& help) {
  command_->add_option("--store", path, help)->check(kValue)->type_name("FILE");
  return *this;
}

Flags& Flags::Seed(std::uint64_t& seed) {
  // The help text shows the value `seed` holds at this moment, so the default has to be set before
  // this call.
  command_->add_option("--seed", seed, "seed of the shared random generator (default " + std::to_string(seed) + ")")
      ->check(kValue)
      ->check(WholeNumber<std::uint64_t>(0, UINT64_MAX));
  return *this;
}

Flags& Flags::Laps(std::optional<int>& laps, const std::string& help) {
  // kValue is attached first and checks run in order, so "--laps --json" is reported as a missing
  // value and not as a bad number. The bounds are the level data's own.
  Optional(*command_, "--laps", laps, help)->check(WholeNumber(game::LevelSO::kMinLaps, game::LevelSO::kMaxLaps));
  return *this;
}

Flags& Flags::Level(std::optional<int>& level, const std::string& help) {
  // Only the form is checked here, not whether the catalogue has a level with this index.
  Optional(*command_, "--level", level, help)->check(WholeNumber(0, 9999));
  return *this;
}

Flags& Flags::Scene(std::string& scene, const std::string& help, std::vector<std::string> only) {
  CLI::Option* option = command_->add_option("--scene", scene, help)->check(kValue)->type_name("SCENE");
  // An empty list means any name will do; without this test IsMember would refuse every one. Word
  // below works the same way.
  if (!only.empty()) option->check(CLI::IsMember(std::move(only)));
  return *this;
}

Flags& Flags::Output(const std::string& name, std::string& path, const std::string& help, const std::string& type,
                     bool required) {
  CLI::Option* option = command_->add_option(name, path, help)->check(kValue)->type_name(type);
  if (required) option->required();
  return *this;
}

Flags& Flags::Input(const std::string& name, std::string& path, const std::string& help, const std::string& type) {
  command_->add_option(name, path, help)->required()->check(kValue)->type_name(type);
  return *this;
}

Flags& Flags::Inputs(const std::string& name, std::vector<std::string>& paths, const std::string& help,
                     const std::string& type) {
  command_->add_option(name, paths, help)->required()->check(kValue)->type_name(type);
  return *this;
}

Flags& Flags::Word(const std::string& name, std::string& value, const std::string& help, std::vector<std::string> only) {
  CLI::Option* option = command_->add_option(name, value, help)->check(kValue);
  if (!only.empty()) option->check(CLI::IsMember(std::move(only)));
  return *this;
}

Flags& Flags::Word(const std::string& name, std::function<void(const std::string&)> on, const std::string& help,
                   std::vector<std::string> only) {
  // Here the list is checked unconditionally, so `only` must not be empty. The check comes before
  // `on`, which therefore sees only words from the list.
  command_->add_option_function<std::string>(name, std::move(on), help)->check(kValue)->check(CLI::IsMember(std::move(only)));
  return *this;
}

Flags& Flags::Fraction(const std::string& name, std::optional<float>& value, const std::string& help) {
  command_->add_option(name, value, help)->check(kValue)->check(CLI::Range(0.0f, 1.0f));
  return *this;
}

Flags& Flags::Number(const std::string& name, int& value, int lo, int hi, const std::string& help) {
  command_->add_option(name, value, help)->check(kValue)->check(WholeNumber(lo, hi));
  return *this;
}

Flags& Flags::Switch(const std::string& name, bool& value, const std::string& help) {
  command_->add_flag(name, value, help);
  return *this;
}

Flags& Flags::Switch(const std::string& name, std::function<void()> on, const std::string& help) {
  command_->add_flag_callback(name, std::move(on), help);
  return *this;
}

Flags& Flags::Points(const std::string& name, std::vector<engine::Vec2>& points, const std::string& help) {
  command_
      ->add_option_function<std::vector<std::string>>(
          name,
          [&points](const std::vector<std::string>& texts) {
            for (const std::string& text : texts) {
              engine::Vec2 at;
              // The result needs no test, because the X,Y check below has already refused any text
              // that does not parse.
              ParsePoint(text, at);
              points.push_back(at);
            }
          },
          help)
      ->check(kValue)
      ->check(CLI::Validator(
          [](std::string& v) {
            engine::Vec2 at;
            return ParsePoint(v, at) ? std::string() : "'" + v + "' is not X,Y";
          },
          "X,Y"));
  return *this;
}

Flags& Flags::Footer(const std::string& text) {
  command_->footer(text);
  return *this;
}

CommandLine::CommandLine(const std::string& about, const std::string& footer)
    : app_(std::make_unique<CLI::App>(about, "drift")), footer_(footer) {
  app_->require_subcommand(1, 1);
  app_->set_version_flag("--version", std::string("drift ") + DRIFT_VERSION, "the game's version");
  // Before the commands: they take the parent's message format.
  app_->failure_message([](const CLI::App*, const CLI::Error& e) {
    return "drift: " + engine::OneLine(e.what()) + " (drift --help lists the commands and flags)\n";
  });
}

// Defaulted here and not in the header, where CLI::App is only declared and unique_ptr could not
// delete it.
CommandLine::~CommandLine() = default;

Flags CommandLine::Command(const std::string& name, const std::string& help, std::function<int()> run,
                           bool needsResources) {
  CLI::App* parent = app_.get();
  std::string own = name;
  // "report merge" is split at the first space: the parent is looked up as "report" and the new
  // command is named "merge". If "report" has not been added yet, the parent stays the app itself
  // and "merge" lands among the top-level commands.
  if (const size_t space = name.find(' '); space != std::string::npos) {
    for (const Entry& c : commands_)
      if (c.app->get_name() == name.substr(0, space)) parent = c.app;
    own = name.substr(space + 1);
  }
  CLI::App* command = parent->add_subcommand(own, help);
  // The parent app owns the subcommand, so the plain pointer stays good however often this vector
  // grows.
  commands_.push_back({command, std::move(run), needsResources});
  return Flags(*command);
}

int CommandLine::Run(int argc, char** argv) {
  app_->footer(footer_);  // after the commands, which would take it as theirs
  // CLI11 would call a stray word an unexpected argument; say what it is.
  const std::string_view first = argc > 1 ? argv[1] : "";
  // Words starting with a dash, such as --help, are left to the parser, and so is an empty command
  // line.
  if (!first.empty() && !first.starts_with('-')) {
    std::string names;
    bool known = false;
    for (const Entry& c : commands_) {
      if (c.app->get_parent() != app_.get()) continue;  // a command's own command
      known = known || c.app->get_name() == first;
      names += (names.empty() ? "" : ", ") + c.app->get_name();
    }
    if (!known) return Fail("unknown command '" + std::string(first) + "' (commands: " + names + "; see drift --help)");
  }
  try {
    app_->parse(argc, argv);
  } catch (const CLI::CallForHelp& e) {
    return app_->exit(e);  // help on stdout, exit 0
  } catch (const CLI::CallForAllHelp& e) {
    return app_->exit(e);
  } catch (const CLI::CallForVersion& e) {
    return app_->exit(e);
  } catch (const CLI::ParseError& e) {
    app_->exit(e);  // the message on stderr
    return 2;
  }
  // A command's own command (report merge) before the command itself.
  for (auto c = commands_.rbegin(); c != commands_.rend(); ++c)
    if (c->app->parsed()) return c->needsResources && !ResourcesFound() ? 2 : c->run();
  return 2;
}


int Fail(const std::string& what) {
  Say(what);
  return 2;
}

// The text is passed as an argument and not as the format, so a percent sign in a file name prints
// as it is.
void Say(const std::string& what) { std::fprintf(stderr, "drift: %s\n", engine::OneLine(what).c_str()); }

bool ResourcesFound() {
  const content::ResourceSearch search = content::FindResources();
  if (search.root.empty()) Say(search.MissingMessage());
  return !search.root.empty();
}

}  // namespace cli
