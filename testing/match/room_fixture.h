#pragma once
// The game test fixture, set up for tests that start in a room.
#include "testing/match/game_fixture.h"
