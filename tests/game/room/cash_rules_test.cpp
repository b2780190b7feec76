// The cash arithmetic: what kills and a round win pay, the ceiling, and what a payment may take.
#include "game/match/cash_rules.h"

#include <gtest/gtest.h>

#include "game/settings/masked.h"

namespace game::cash {
namespace {

TEST(CashRules, PaymentsByCode) {
  struct Case {
    int code;
    std::optional<int> pay;
  };
  const Case cases[] = {{0, 150}, {1, 100}, {2, 100}, {7, 100}, {-1, 500}, {-2, std::nullopt}, {-35, std::nullopt}};
  for (const Case& c : cases) EXPECT_EQ(Payment(c.code), c.pay) << c.code;
}

TEST(CashRules, GainsSaturateAtTheCapSoTheMaskedAmountStaysInRange) {
  EXPECT_EQ(Gain(kCap - 100, 150), kCap);
  EXPECT_EQ(Gain(kCap, 500), kCap);
  EXPECT_EQ(Gain(10, 150), 160);
  // The largest masking value the settings choose still fits with the capped amount.
  const Masked held(10'000'000, Gain(kCap - 1, 500));
  EXPECT_EQ(held.Get(), kCap);
  EXPECT_GT(held.Held(), 0);
}

TEST(CashRules, APaymentNeedsAKnownPriceTheCashCovers) {
  struct Case {
    int cash, price;
    bool ok;
  };
  const Case cases[] = {{700, 700, true}, {699, 700, false}, {0, 0, true}, {100, -1, false}, {99, 100, false}};
  for (const Case& c : cases) EXPECT_EQ(Affordable(c.cash, c.price), c.ok) << c.cash << "/" << c.price;
}

}  // namespace
}  // namespace game::cash
