#pragma once
// XP as every screen and line of the game shows it: the number, then " XP".
#include <string>
#include <string_view>

namespace game {

inline constexpr std::string_view kXpUnit = " XP";

inline std::string XpText(int xp) { return std::to_string(xp).append(kXpUnit); }

}  // namespace game
