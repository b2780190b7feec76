// The round controller rebuilds the team lists on every property change of any player, and every
// peer cleans every chat message it receives: both must stay far below a frame.
#include <string>
#include <vector>

#include "game/match/player_list.h"
#include "game/windows/chat_messages.h"
#include "report.h"

void Figures_room(bench::Report& report) {
  std::vector<net::Player> room;
  for (int i = 0; i < 16; ++i) {
    net::Player p;
    p.actor = i + 1;
    p.name = "Player " + std::to_string(10000 + i * 37);
    p.properties.Set("Team", net::Value(i % 3));
    p.properties.Set("Kills", net::Value((i * 7) % 11));
    p.properties.Set("Deaths", net::Value(i % 4));
    p.properties.Set("Ping", net::Value(40 + i));
    p.properties.Set("PlayerHP", net::Value(100));
    room.push_back(p);
  }
  std::size_t sink = 0;
  const double lists =
      bench::Report::MedianSeconds(15, 200, [&] { sink += game::BuildPlayerLists(room).teamAPlayers.size(); });
  report.Print("room_player_lists_16_players", lists * 1e6, "us");

  const std::string message = "<b>gg</b> <color=#FF0000>well played</color> < see you next round >";
  const double clean = bench::Report::MedianSeconds(15, 2000, [&] { sink += game::StripRichTextTags(message).size(); });
  report.Print("room_chat_strip_tags_60_chars", clean * 1e9, "ns");
  if (sink == 0) report.Print("room_sink", 0, "");
}
