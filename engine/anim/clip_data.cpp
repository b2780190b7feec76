/*
 * Turns a parsed data tree into a clip, or stops at the first fault with a message and no clip.
 * The name is checked first because the later messages quote it, and the length before the keys
 * because the clip clamps key times to it. Tracks are then read in list order, each adding its
 * keys to the one clip being built.
 */
#include "engine/anim/clip_data.h"

#include <cmath>
#include <optional>

#include "engine/core/data.h"
#include "engine/math/mathf.h"

namespace engine {
namespace {

// Far beyond any hand-made clip, and small enough that a hostile file cannot eat the memory.
constexpr std::size_t kMaxKeys = 200000;
// In seconds. The error text for the length repeats this number, as the one for too many keys
// repeats kMaxKeys, so change them together.
constexpr double kMaxLength = 3600;

// nullopt converts to an empty optional, which lets the caller report and return in one statement.
// A null error pointer just drops the message.
std::nullopt_t Fail(std::string* error, std::string message) {
  if (error != nullptr) *error = std::move(message);
  return std::nullopt;
}

// Reads [time, a, b, c] with every entry a finite number.
bool ReadKey(const Data& key, float out[4]) {
  const Data::List& items = key.AsList();
  if (!key.IsList() || items.size() != 4) return false;
  for (std::size_t i = 0; i < 4; ++i) {
    if (!items[i].IsNumber()) return false;
    const double v = items[i].AsNumber();
    // The bound is far inside the range of float, so the narrowing below cannot turn a finite
    // double into infinity.
    if (!std::isfinite(v) || std::abs(v) > 1e9) return false;
    out[i] = static_cast<float>(v);
  }
  return true;
}

}  // namespace

std::optional<AnimationClip> AnimationClipFromData(const Data& data, std::string* error) {
  if (!data.IsTable()) return Fail(error, "clip: expected an object");
  const Data* name = data.Find("name");
  if (name == nullptr || !name->IsString() || name->AsString().empty())
    return Fail(error, "clip: \"name\" must be a non-empty string");
  const std::string& clipName = name->AsString();
  const Data* length = data.Find("length");
  // Written as a negated >= so that NaN, which fails every comparison, is refused too.
  if (length == nullptr || !length->IsNumber() || !(length->AsNumber() >= 0) || length->AsNumber() > kMaxLength)
    return Fail(error, "clip \"" + clipName + "\": \"length\" must be a number of seconds from 0 to 3600");
  const Data* tracks = data.Find("tracks");
  if (tracks == nullptr || !tracks->IsList())
    return Fail(error, "clip \"" + clipName + "\": \"tracks\" must be a list");

  AnimationClip clip(clipName, static_cast<float>(length->AsNumber()));
  std::size_t keys = 0;
  const Data::List& list = tracks->AsList();
  for (std::size_t t = 0; t < list.size(); ++t) {
    const std::string where = "clip \"" + clipName + "\", tracks[" + std::to_string(t) + "]";
    const Data& track = list[t];
    const Data* bone = track.Find("bone");
    if (!track.IsTable() || bone == nullptr || !bone->IsString() || bone->AsString().empty())
      return Fail(error, where + ": needs a \"bone\" name");
    // Either channel may be absent. The test on the first letter below tells the two apart, so
    // another channel name would need a different test.
    for (const char* channel : {"rotations", "positions"}) {
      const Data* entries = track.Find(channel);
      if (entries == nullptr) continue;
      if (!entries->IsList()) return Fail(error, where + ": \"" + channel + "\" must be a list");
      const Data::List& items = entries->AsList();
      // The count runs over all tracks and is checked before a list's keys are read: 150000
      // rotations followed by 60000 positions are refused before any of those positions is added.
      keys += items.size();
      if (keys > kMaxKeys) return Fail(error, "clip \"" + clipName + "\": more than 200000 keys");
      const bool rotation = channel[0] == 'r';
      for (std::size_t k = 0; k < items.size(); ++k) {
        float v[4];
        if (!ReadKey(items[k], v))
          return Fail(error, where + "." + channel + "[" + std::to_string(k) + "]: expected " +
                                 (rotation ? "[time, pitch, yaw, roll]" : "[time, x, y, z]"));
        if (rotation) {
          // A time outside the clip is not an error: with length 1, [1.5, 10, 0, 0] becomes a key
          // at 1 and replaces one already there.
          clip.AddRotationKey(bone->AsString(), v[0], math::Euler(v[1], v[2], v[3]));
        } else {
          clip.AddPositionKey(bone->AsString(), v[0], Vec3(v[1], v[2], v[3]));
        }
      }
    }
  }
  return clip;
}

}  // namespace engine
