#pragma once
// The light of a day as a function of the hour: where the sun and the moon stand, and the
// colours of the sun, the ambient light, the sky and the fog as the sun climbs and sets. Free of
// objects, so it can be checked at chosen hours.
#include "engine/math/types.h"

namespace game {

// How the scene looks under a high sun (a map's own look) and at night.
struct DayLook {
  engine::Color sun{1, 0.96f, 0.88f, 1};
  float sunIntensity = 1;
  engine::Color ambient{0.38f, 0.38f, 0.42f, 1};
  engine::Color sky{0.53f, 0.68f, 0.85f, 1};
  engine::Color fog{0.62f, 0.7f, 0.8f, 1};
};

struct NightLook {
  engine::Color moon{0.55f, 0.62f, 0.85f, 1};
  float moonIntensity = 0.25f;
  engine::Color ambient{0.05f, 0.06f, 0.1f, 1};
  engine::Color sky{0.02f, 0.03f, 0.07f, 1};
  engine::Color fog{0.03f, 0.04f, 0.08f, 1};
};

// The sun's path: it rises at 6:00 in the east of `azimuth` (degrees about the vertical axis
// from +x), stands highest at 12:00 at `maxElevation` degrees and sets at 18:00.
struct SunPath {
  float azimuth = 0;
  float maxElevation = 60;
};

struct SkyState {
  float hour = 12;
  float sunElevation = 0;  // degrees above the horizon; negative below it
  engine::Vec3 sunDirection{0, -1, 0};  // the way the sunlight travels (unit)
  engine::Color sunColor;
  float sunIntensity = 0;
  engine::Vec3 moonDirection{0, 1, 0};
  engine::Color moonColor;
  float moonIntensity = 0;
  engine::Color ambient;
  engine::Color sky;
  engine::Color fog;
};

// The reddening light of a low sun, and the glow of the sky around sunrise and sunset.
inline constexpr engine::Color kLowSun{1, 0.5f, 0.25f, 1};
inline constexpr engine::Color kTwilightSky{0.85f, 0.45f, 0.3f, 1};

// The hour (0 up to 24) `seconds` into a run that starts at `startHour` and lasts `dayLength`
// seconds a day; a day length that is not positive and finite holds the start hour.
float HourOfDay(double seconds, float startHour, float dayLength);
SkyState EvaluateSky(float hour, const SunPath& path, const DayLook& day, const NightLook& night);

}  // namespace game
