#pragma once
// What every drawn canvas element has: a colour, and whether it catches the pointer.
#include "engine/math/types.h"

namespace engine {

class Graphic {
 public:
  virtual ~Graphic() = default;
  Color color{1, 1, 1, 1};
  // Whether the pointer hits it: the topmost element under the pointer that has this on gets
  // the pointer's events.
  bool raycastTarget = true;

 protected:
  Graphic() = default;
  Graphic(const Graphic&) = default;
  Graphic& operator=(const Graphic&) = default;
};

}  // namespace engine
