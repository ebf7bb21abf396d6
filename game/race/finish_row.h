#pragma once
// A finish-screen row as its template is laid out: the parts by child position.
// The finish screen writes them, the scene builder makes them, tests read them.
namespace game::finish_row {
inline constexpr int kPlace = 0;       // label: "1st"
inline constexpr int kDriverBox = 1;   // box whose child kDriverName is the name label
inline constexpr int kDriverName = 0;
inline constexpr int kTime = 2;        // label: "mm:ss:ms" or "DNF"
inline constexpr int kHighlight = 3;   // shown on the player's row
}  // namespace game::finish_row
