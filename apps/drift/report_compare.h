#pragma once
#include <filesystem>
#include <string>

#include <nlohmann/json.hpp>

// Two reports' races side by side (report.json of each): per race kind, the
// player's place, wins, XP per race, drift points and lap time, before and after,
// what moved and whether by more than the seed-to-seed spread (twice the standard
// error of the difference of the means). Writes compare.md and compare.json into
// `out`; returns how many figures moved beyond the spread, or -1 (and `error`).
int CompareReports(const nlohmann::json& before, const nlohmann::json& after, const std::string& beforeName,
                   const std::filesystem::path& out, std::string& error);
