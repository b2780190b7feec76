// The relay's statistics: counts of samples in and out, and its own latency per relayed sample.
#include <gtest/gtest.h>

#include <cstdlib>

#include "net/relay/latency_histogram.h"
#include "net/testing/loopback_rig.h"

namespace net {
namespace {

using testing::LoopbackRig;

TEST(LatencyHistogram, QuantilesAreWithinABucketOfTheTruth) {
  LatencyHistogram h;
  EXPECT_EQ(h.QuantileMicros(0.5), 0u);
  for (int us = 1; us <= 10000; ++us) h.Add(us * 1e-6);
  EXPECT_EQ(h.Count(), 10000u);
  EXPECT_EQ(h.MaxMicros(), 10000u);
  const struct {
    double q;
    double truth;
  } cases[] = {{0.0, 1}, {0.10, 1000}, {0.50, 5000}, {0.99, 9900}, {1.0, 10000}};
  for (const auto& c : cases) {
    const double got = static_cast<double>(h.QuantileMicros(c.q));
    EXPECT_GE(got, c.truth) << c.q;  // the bucket's upper edge: never below the truth
    EXPECT_LE(got, c.truth * 1.07 + 1) << c.q;
  }
  // Weighted adds count like that many single ones; small values are exact.
  LatencyHistogram w;
  w.Add(20e-6, 99);
  w.Add(0.5, 1);
  EXPECT_EQ(w.QuantileMicros(0.5), 20u);
  EXPECT_EQ(w.QuantileMicros(0.98), 20u);
  EXPECT_EQ(w.QuantileMicros(1.0), 500000u);
  w.Clear();
  EXPECT_EQ(w.Count(), 0u);
}

// The number after `key=` in the last statistics line of the rig's relay, or -1.
double LastStat(const LoopbackRig& rig, const std::string& key) {
  for (auto it = rig.RelayLog().rbegin(); it != rig.RelayLog().rend(); ++it) {
    if (it->find("stats:") == std::string::npos) continue;
    const std::size_t at = it->find(" " + key + "=");
    return at == std::string::npos ? -1 : std::strtod(it->c_str() + at + key.size() + 2, nullptr);
  }
  return -1;
}

TEST(RelayStats, CountSamplesAndMeasureTheRelaysOwnShareOnItsWallClock) {
  // A wall clock that moves 1.5 ms at every reading: from the start of a step to the end of its
  // flush, every relayed sample spends 1.5 ms in the relay.
  double wall = 0;
  RelayOptions options;
  options.statsInterval = 0;
  options.sendTick = 0;
  options.wallClock = [&wall] { return wall += 0.0015; };
  LoopbackRig rig(1, options);
  auto& a = rig.AddClientInRoom("A", "R");
  rig.AddClientInRoom("B", "R");
  rig.AddClientInRoom("C", "R");
  const std::int32_t obj = a->Instantiate("Soldier", {}, {}, 0, {});
  rig.Run(0.2);
  rig.GetRelay().ReportStats();  // starts a fresh interval
  for (int i = 0; i < 10; ++i) {
    ASSERT_TRUE(a->SendState(obj, {Value(i)}));
    rig.Run(0.05);
  }
  rig.GetRelay().ReportStats();
  const RelayStats stats = rig.GetRelay().Stats();
  EXPECT_EQ(stats.samplesIn, 10u);
  EXPECT_EQ(stats.samplesOut, 20u);  // to B and C
  EXPECT_NEAR(LastStat(rig, "samples_out"), 20 / 0.5, 1);  // per second over the half-second interval
  EXPECT_EQ(LastStat(rig, "relay_latency_p50"), 1500);
  EXPECT_EQ(LastStat(rig, "relay_latency_max"), 1500);
  // Without a wall clock nothing is measured and the line says nothing of latency.
  LoopbackRig plain;
  plain.GetRelay().ReportStats();
  EXPECT_EQ(LastStat(plain, "relay_latency_p50"), -1);
  EXPECT_EQ(LastStat(plain, "samples_out"), 0);
}

}  // namespace
}  // namespace net
