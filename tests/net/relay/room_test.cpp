// Room and player properties: merging, notifications, access rights and refused writes.
#include <gtest/gtest.h>

#include "net/testing/loopback_rig.h"

namespace net {
namespace {

using testing::CoreClient;
using testing::LoopbackRig;

struct ThreePeers : ::testing::Test {
  LoopbackRig rig;
  CoreClient* master = nullptr;
  CoreClient* b = nullptr;
  CoreClient* c = nullptr;
  void SetUp() override {
    RoomOptions o;
    o.properties = Table{{"MapName", "Dust"}};
    master = &rig.AddClientInRoom("A", "R", o);
    b = &rig.AddClientInRoom("B", "R");
    c = &rig.AddClientInRoom("C", "R");
    for (CoreClient* p : {master, b, c}) p->Events().clear();
  }
};

TEST_F(ThreePeers, RoomWriteChangesTheWriterAtOnceAndReachesEveryoneMerged) {
  Table round{{"GameStatus", 0}, {"ReferenceTime", 12.5f}, {"MapName", Value()}};
  ASSERT_TRUE((*master)->SetRoomProperties(round));
  // The writer's copy and notification, before any network traffic.
  EXPECT_EQ(master->Room().properties, (Table{{"GameStatus", 0}, {"ReferenceTime", 12.5f}}));
  ASSERT_EQ(master->Of<ev::RoomPropertiesChanged>().size(), 1u);
  rig.Run(0.2);
  for (CoreClient* p : {b, c}) {
    EXPECT_EQ(p->Room().properties, master->Room().properties);
    auto changes = p->Of<ev::RoomPropertiesChanged>();
    ASSERT_EQ(changes.size(), 1u);
    EXPECT_EQ(changes[0].sender, 1);
    EXPECT_TRUE(changes[0].changed.Contains("MapName"));  // the removal is part of the change
  }
  EXPECT_EQ(master->Of<ev::RoomPropertiesChanged>().size(), 1u);  // the echo of an own write is silent
}

TEST_F(ThreePeers, PlayerTablesAreWrittenByTheirPlayerOrTheMaster) {
  ASSERT_TRUE((*b)->SetPlayerProperties(2, Table{{"Team", 1}, {"Kills", 0}}));
  ASSERT_TRUE((*master)->SetPlayerProperties(2, Table{{"PlayerHP", 70}}));
  rig.Run(0.2);
  for (CoreClient* p : {master, b, c}) {
    EXPECT_EQ(p->PlayerOf(2).properties, (Table{{"Kills", 0}, {"PlayerHP", 70}, {"Team", 1}}));
  }
  auto seenByC = c->Of<ev::PlayerPropertiesChanged>();
  ASSERT_EQ(seenByC.size(), 2u);
  EXPECT_EQ(seenByC[0].sender, 2);
  EXPECT_EQ(seenByC[1].sender, 1);
  EXPECT_EQ(seenByC[1].actor, 2);
}

TEST_F(ThreePeers, RefusedWritesAreRevertedLoggedAndNeverApplied) {
  struct Case {
    const char* name;
    std::function<bool()> write;
    std::function<const Table&(CoreClient&)> table;
  };
  Case cases[] = {
      {"room write by a non-master",
       [&] {
         return (*b)->SetRoomProperties(Table{{"MapName", "Hacked"}, {"GameStatus", 1}});
       },
       [](CoreClient& p) -> const Table& { return p.Room().properties; }},
      {"another player's table",
       [&] {
         return (*b)->SetPlayerProperties(3, Table{{"Kills", 99}});
       },
       [](CoreClient& p) -> const Table& { return p.PlayerOf(3).properties; }},
  };
  for (Case& k : cases) {
    for (CoreClient* p : {master, b, c}) p->Events().clear();
    const Table before = k.table(*b);
    ASSERT_TRUE(k.write()) << k.name;
    EXPECT_NE(k.table(*b), before) << k.name << ": the writer's copy changes at once";
    rig.Run(0.2);
    EXPECT_EQ(k.table(*b), before) << k.name << ": put back";
    ASSERT_EQ(b->Of<ev::WriteRefused>().size(), 1u) << k.name;
    EXPECT_FALSE(b->Of<ev::WriteRefused>()[0].reason.empty());
    EXPECT_EQ(k.table(*master), before) << k.name;
    EXPECT_EQ(k.table(*c), before) << k.name;
    EXPECT_TRUE(c->Events().empty()) << k.name << ": nothing reaches the others";
  }
  EXPECT_TRUE(rig.RelayLogged("refused: only the master client writes room properties"));
}

TEST(OwnWriteRule, APlayerWritesTheRuledKeysOfItsOwnTableOnlyWithTheRoomsValueTheMasterAnyValue) {
  LoopbackRig rig;
  RoomOptions o;
  o.ownWriteValues = Table{{"PlayerHP", -1}, {"Kills", 0}};
  CoreClient& master = rig.AddClientInRoom("A", "R", o);
  CoreClient& b = rig.AddClientInRoom("B", "R");
  ASSERT_TRUE(master->SetPlayerProperties(2, Table{{"PlayerHP", 70}, {"Kills", 3}}));
  rig.Run(0.2);
  b.Events().clear();
  struct Case {
    Table write;
    bool kept;
  } cases[] = {
      {Table{{"PlayerHP", 5000}}, false},
      {Table{{"Kills", 9}, {"Team", 2}}, false},  // one ruled key breaks the whole write
      {Table{{"PlayerHP", 5000.0f}}, false},  // the value's type counts too
      {Table{{"PlayerHP", -1}, {"Team", 1}}, true},
      {Table{{"Kills", 0}}, true},
      {Table{{"Ping", 80}}, true},  // keys the rule does not name
  };
  for (const Case& k : cases) {
    const Table before = master.PlayerOf(2).properties;
    ASSERT_TRUE(b->SetPlayerProperties(2, k.write));
    rig.Run(0.2);
    if (k.kept) {
      EXPECT_NE(master.PlayerOf(2).properties, before);
    } else {
      EXPECT_EQ(master.PlayerOf(2).properties, before);
      EXPECT_EQ(b.PlayerOf(2).properties, before);  // put back
    }
  }
  EXPECT_EQ(b.Of<ev::WriteRefused>().size(), 3u);
  // The master writes any value, its own table too.
  ASSERT_TRUE(master->SetPlayerProperties(1, Table{{"Kills", 4}}));
  rig.Run(0.2);
  EXPECT_EQ(b.PlayerOf(1).properties.GetInt("Kills"), 4);
  // A joiner cannot bring a ruled value in with it either.
  CoreClient& c = rig.AddConnectedClient("C");
  ASSERT_TRUE(c->JoinOrCreate("R", RoomOptions{}, Table{{"PlayerHP", 1000}}));
  rig.Run(0.3);
  EXPECT_FALSE(c->InRoom());
  EXPECT_EQ(c.Of<ev::CreateFailed>().size(), 1u);  // the request was join-or-create
}

TEST_F(ThreePeers, ConcurrentWritesEndEqualEverywhereInTheRelaysOrder) {
  // The master and B write the same player key in the same tick; whatever the relay applies
  // last is what every copy shows, with no flicker on the writers.
  ASSERT_TRUE((*master)->SetPlayerProperties(2, Table{{"PlayerHP", 40}}));
  ASSERT_TRUE((*b)->SetPlayerProperties(2, Table{{"PlayerHP", -1}}));
  ASSERT_TRUE((*b)->SetPlayerProperties(2, Table{{"PlayerHP", -2}}));
  rig.Run(0.3);
  const std::int32_t hp = master->PlayerOf(2).properties.GetInt("PlayerHP", 1000);
  EXPECT_NE(hp, 1000);
  for (CoreClient* p : {b, c}) EXPECT_EQ(p->PlayerOf(2).properties.GetInt("PlayerHP", 1000), hp);
  // B's own two writes never show an older value in between.
  auto bChanges = b->Of<ev::PlayerPropertiesChanged>();
  for (std::size_t i = 2; i < bChanges.size(); ++i) EXPECT_EQ(bChanges[i].sender, 1);
}

TEST_F(ThreePeers, OversizedTablesAreRefused) {
  Table big;
  for (int i = 0; i < 100; ++i) big.Set("key" + std::to_string(i), std::string(100, 'x'));
  ASSERT_TRUE((*master)->SetPlayerProperties(1, big));
  rig.Run(0.2);
  EXPECT_TRUE(master->PlayerOf(1).properties.Empty());
  EXPECT_EQ(master->Of<ev::WriteRefused>().at(0).reason, "player properties would grow too large");
}

}  // namespace
}  // namespace net
