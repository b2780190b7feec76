#pragma once
// The cash arithmetic of the local player's economy, free of objects: what a kill or a round win
// pays, what a payment may take, and the ceiling that keeps the masked amount in range.
#include <optional>

namespace game::cash {

// Far above anything play reaches, and low enough that the amount plus the masking value (at most
// ten million) still fits an int.
inline constexpr int kCap = 1'000'000'000;

// The codes AddKillCash takes besides a body part: the FFA round win.
inline constexpr int kRoundWin = -1;
// The codes SubstractCash takes besides a section: the ammunition refill at a buy spot.
inline constexpr int kRefill = -1;
inline constexpr int kRefillPrice = 100;

inline constexpr int kRoundWinPay = 500;
inline constexpr int kHeadshotPay = 150;
inline constexpr int kBodyPay = 100;

// What a kill of the victim's last hit on `bodyPart` (0 head, else body) or a round win (-1)
// pays; none below -1 (a death nobody caused, such as a fall).
constexpr std::optional<int> Payment(int bodyPart) {
  if (bodyPart < kRoundWin) return std::nullopt;
  if (bodyPart == kRoundWin) return kRoundWinPay;
  return bodyPart == 0 ? kHeadshotPay : kBodyPay;
}

// The cash after a gain, saturated at kCap.
constexpr int Gain(int cash, int amount) { return amount >= kCap - cash ? kCap : cash + amount; }

// Whether a price may be paid from `cash`: a known price (0 or more) that the cash covers.
constexpr bool Affordable(int cash, int price) { return price >= 0 && price <= cash; }

}  // namespace game::cash
