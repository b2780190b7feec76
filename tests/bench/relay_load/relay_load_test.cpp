#include <gtest/gtest.h>
#include <sys/resource.h>

#include "tests/support/child_process.h"

namespace {

// With too few file handles for a socket per client, the clients without one fail with the
// reason and the run ends with exit code 1 (not an abort), naming the first failure.
TEST(RelayLoad, ClientsWithoutASocketFailWithTheReasonInsteadOfAborting) {
  rlimit limit{};
  ASSERT_EQ(getrlimit(RLIMIT_NOFILE, &limit), 0);
  limit.rlim_cur = 48;  // inherited by the generator and its relay: enough for the relay, not for 100 clients
  ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &limit), 0);
  e2e::Child load({LOAD_PATH, "--clients", "100", "--rooms", "10", "--threads", "1", "--seconds", "0.2"});
  EXPECT_EQ(load.Wait(60), 1) << load.Output();
  EXPECT_NE(load.Output().find("relay_load: first failure: bot"), std::string::npos) << load.Output();
  EXPECT_NE(load.Output().find("cannot open UDP socket"), std::string::npos) << load.Output();
  EXPECT_EQ(load.Output().find("failed_connections 0 "), std::string::npos) << load.Output();
}

}  // namespace
