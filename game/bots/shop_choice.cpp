/*
 * Scores each offer between clip size and head damage by the bot's skill, then picks the
 * highest-scoring buyable one that beats the equipped weapon.
 */
#include "game/bots/shop_choice.h"

#include <algorithm>

namespace game::bots {

float OfferAppeal(const BotSkill& skill, const ShopOffer& offer, const std::vector<ShopOffer>& offers) {
  // Starting at 1 keeps the divisions below from dividing by zero when no offer has a value.
  int bestClip = 1, bestHead = 1;
  for (const ShopOffer& o : offers) bestClip = std::max(bestClip, o.clip), bestHead = std::max(bestHead, o.headDamage);
  // 0 for the lowest level, 1 for the highest.
  const float precision =
      static_cast<float>(std::clamp(skill.level, BotSkill::kLowest, BotSkill::kHighest) - BotSkill::kLowest) /
      static_cast<float>(BotSkill::kHighest - BotSkill::kLowest);
  const float clip = static_cast<float>(std::max(offer.clip, 0)) / static_cast<float>(bestClip);
  const float head = static_cast<float>(std::max(offer.headDamage, 0)) / static_cast<float>(bestHead);
  // At a precision of 0.25, half the best clip and the best head damage give 0.75 * 0.5 + 0.25 * 1
  // = 0.625.
  return (1 - precision) * clip + precision * head;
}

std::optional<std::size_t> PreferredOffer(const BotSkill& skill, const std::vector<ShopOffer>& offers) {
  // Appeals are never negative, so with nothing equipped any buyable offer beats this. An equal
  // appeal does not replace the equipped weapon.
  float bar = -1;
  for (const ShopOffer& o : offers)
    if (o.equipped) bar = std::max(bar, OfferAppeal(skill, o, offers));
  std::optional<std::size_t> best;
  float bestAppeal = bar;
  for (std::size_t i = 0; i < offers.size(); ++i) {
    if (!offers[i].buyable || offers[i].equipped) continue;
    const float appeal = OfferAppeal(skill, offers[i], offers);
    if (appeal > bestAppeal) best = i, bestAppeal = appeal;
  }
  return best;
}

}  // namespace game::bots
