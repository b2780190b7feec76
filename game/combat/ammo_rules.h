#pragma once
// How bullets move between a weapon's clip and its reserve, free of objects.
namespace game::ammo {

struct Counts {
  int clip = 0;
  int reserve = 0;
  bool operator==(const Counts&) const = default;
};

// A finished reload: the clip filled from the reserve as far as the reserve allows.
Counts Reload(Counts now, int clipCapacity);

// A refill adds at most one clip's worth to the reserve, never beyond the starting reserve.
// Returns whether the reserve grew.
bool Refill(Counts& now, int clipCapacity, int startingReserve);

}  // namespace game::ammo
