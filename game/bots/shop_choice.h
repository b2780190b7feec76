#pragma once
// What a bot buys, free of objects: from the weapons one section of the buy window shows (their
// statistics, price and whether their button can be pressed), the one it prefers for its skill.
// A beginner wants rounds to spare (the largest clip), a sharp shooter wants each hit to count
// (the most head damage), the levels between weigh the two; it buys only a weapon it prefers to
// the one it has, and only one it can pay for.
#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "game/bots/bot_skill.h"

namespace game::bots {

struct ShopOffer {
  std::string name;  // the weapon
  int price = 0;
  int clip = 0;  // rounds per clip
  int headDamage = 0;
  bool equipped = false;  // the one the section gives now
  bool buyable = false;  // its button can be pressed (not equipped, and the cash covers it)
};

// How much a bot of `skill` likes `offer`, against the best clip and head damage of `offers`.
float OfferAppeal(const BotSkill& skill, const ShopOffer& offer, const std::vector<ShopOffer>& offers);

// The buyable offer the bot prefers, when it prefers one to the equipped weapon (or there is no
// equipped one); none otherwise.
std::optional<std::size_t> PreferredOffer(const BotSkill& skill, const std::vector<ShopOffer>& offers);

}  // namespace game::bots
