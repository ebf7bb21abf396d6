#pragma once
// Every key of the saved progress store, with its type and the default its readers use.
// Composed keys are plain concatenations, no separator, numbers in decimal.
#include <string>
#include <string_view>

#include "engine/scene/runtime.h"
#include "engine/store/store.h"

namespace game {

struct IntKey {
  std::string_view name;
  int defaultValue;
};
struct FloatKey {
  std::string_view name;
  float defaultValue;
};
struct StringKey {
  std::string_view name;
  std::string_view defaultValue;
};

namespace keys {
// The XP balance, shown by XpText (game/state/xp_text.h).
inline constexpr IntKey Cash{"Cash", 0};
// Lifetime drift points, always whole.
inline constexpr IntKey TotalScores{"TotalScores", 0};
// Race hand-over, written by the level select screen before the race scene loads.
inline constexpr StringKey MapName{"s_mapName", ""};
inline constexpr IntKey LapsCount{"s_lapsCount", 0};
inline constexpr IntKey CurrentLevel{"currentLevel", 0};
inline constexpr IntKey LastLevel{"LastLevel", 0};
// The selected character: also the car template's name and the car name of the paint keys.
inline constexpr StringKey CharacterSelected{"r_Chatacter_Selected", ""};
// Written by nothing in the game.
inline constexpr IntKey LevelPassed{"LevelPassed", 0};
inline constexpr IntKey CarColor{"CarColor", 0};
// Settings panel.
inline constexpr FloatKey SensX{"SensX", 2.0f};
inline constexpr FloatKey VolumenMaster{"VolumenMaster", 2.0f};
inline constexpr IntKey QualitySettingsS{"QualitySettingsS", 3};
inline constexpr StringKey ShadowsS{"ShadowsS", "Frye"};
inline constexpr StringKey Fogs{"fogs", "FogFalse"};
// The best lap's see-through ghost car in races: 1 shown, 0 hidden.
inline constexpr IntKey GhostCar{"GhostCar", 1};
// 1 once a "ghosts" folder an older game kept beside the store has been moved into it.
inline constexpr IntKey GhostFolderRead{"GhostFolderRead", 0};
// Presence tested: absent counts as 0 exits.
inline constexpr IntKey ScaredExit{"ScaredExit", 0};
// Rating prompt: 0 = may ask.
inline constexpr IntKey UserRating{"UserRating", 0};

// Character store and costume menu: slot suffixes of CostumePart, and the balance a
// new player starts with (written by the first XP label refresh when "Cash" is absent).
inline constexpr std::string_view kHeadSlot = "_Head";
inline constexpr std::string_view kBodySlot = "_Body";
inline constexpr std::string_view kLegsSlot = "_Legs";
inline constexpr int kNewPlayerCash = 100;

inline constexpr std::string_view kShadowsOn = "Trye";
inline constexpr std::string_view kShadowsOff = "Frye";
inline constexpr std::string_view kFogOn = "FogTrue";
inline constexpr std::string_view kFogOff = "FogFalse";

// Composed keys.
std::string LevelBought(std::string_view uniqueLevelName);                  // int, 0
std::string BestScore(std::string_view uniqueLevelName);                    // int, presence tested / 0
std::string ColorBought(std::string_view carName, int colorId);             // int, 0
std::string EquippedColor(std::string_view carName);                        // int, 0
std::string CostumePart(std::string_view playerName, std::string_view slot);  // slot "_Head", "_Body", "_Legs"; int, 0
std::string ItemPurchased(std::string_view ownerName, std::string_view itemName);  // int, presence tested
std::string SelectedAttachment(std::string_view weaponName);  // string, presence tested
std::string CurrentTexture(std::string_view weaponName);      // int, 0
}  // namespace keys

// The store of the current runtime, read through the typed keys.
namespace progress {
inline engine::Store& Store() { return engine::Runtime::Current().GetStore(); }
inline int Get(const IntKey& k) { return Store().GetInt(k.name, k.defaultValue); }
inline float Get(const FloatKey& k) { return Store().GetFloat(k.name, k.defaultValue); }
inline std::string Get(const StringKey& k) { return Store().GetString(k.name, k.defaultValue); }
inline void Set(const IntKey& k, int v) { Store().SetInt(k.name, v); }
inline void Set(const FloatKey& k, float v) { Store().SetFloat(k.name, v); }
inline void Set(const StringKey& k, std::string_view v) { Store().SetString(k.name, v); }
// One atomic add in the file (an award): another running copy of the game never
// overwrites it. Saturates; returns the new balance.
inline int Add(const IntKey& k, int delta) { return Store().AddInt(k.name, delta); }
// Buys the item whose ownership `ownedKey` holds for `price` XP of "Cash", in one
// transaction: two copies of the game never both pay for one item or spend the same XP.
engine::Store::Purchase Buy(const std::string& ownedKey, int price);
}  // namespace progress

}  // namespace game
