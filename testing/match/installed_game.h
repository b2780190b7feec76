#pragma once
// The game test fixture, set up for tests of the content alone.
#include "testing/match/game_fixture.h"
