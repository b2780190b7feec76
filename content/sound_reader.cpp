/*
 * Turns a list of described sounds into audio clips, synthesized while reading. ReadSounds walks
 * the list, and ReadSound picks the generator by the one kind key an entry has, reading its values
 * through Bounded and Seed. Those two report a bad value but still return a usable one, so a clip
 * may be made from an entry that failed. The reader's state therefore decides, not the clip: after
 * a failure ReadSounds returns nothing at all.
 */
#include "content/sound_reader.h"

#include <set>

#include "content/data_reader.h"
#include "engine/audio/synth.h"
#include "engine/core/data.h"

namespace content {
namespace {

// A number within [low, high]; outside it, the field's error and the fallback.
float Bounded(DataReader& r, const engine::Data& table, const std::string& path, std::string_view key, double low,
              double high, double fallback) {
  // A missing key gives the fallback, which then passes through the same test, so each fallback
  // must itself lie within the bounds. Both ends are allowed, and the negated form also turns away
  // a NaN. For an amplitude from 0 to 1 with fallback 0.5, 1 is kept, while 1.5 is reported and
  // yields 0.5.
  const double v = r.Number(table, path, key, false, fallback);
  if (!(v >= low && v <= high)) {
    r.Fail(DataReader::Join(path, key),
           "expected a number from " + std::to_string(low) + " to " + std::to_string(high));
    return static_cast<float>(fallback);
  }
  return static_cast<float>(v);
}

// A missing seed reads as 1, so a sound without one is given the same seed on every load.
std::uint64_t Seed(DataReader& r, const engine::Data& table, const std::string& path) {
  const int seed = r.Int(table, path, "seed", false, 1);
  if (seed < 0) r.Fail(DataReader::Join(path, "seed"), "expected a whole number of 0 or more");
  // The sign is tested before the cast, because -1 as an unsigned 64-bit number would become
  // 18446744073709551615.
  return static_cast<std::uint64_t>(seed < 0 ? 1 : seed);
}

std::optional<engine::AudioClip> ReadSound(DataReader& r, const engine::Data& entry, const std::string& path) {
  if (!r.ExpectTable(entry, path, {"name", "shot", "click", "noise", "tone", "chime", "step"})) return std::nullopt;
  std::string name = r.String(entry, path, "name", true);
  // Counts the kind keys: "shot" beside "click" gives 2 and an entry with only a name gives 0, and
  // both are refused. A new kind has to be added to both lists here and get its own branch below.
  int kinds = 0;
  for (const char* kind : {"shot", "click", "noise", "tone", "chime", "step"})
    kinds += entry.Find(kind) != nullptr ? 1 : 0;
  if (kinds != 1) {
    r.Fail(path, "expected exactly one of shot, click, noise, tone, chime, step");
    return std::nullopt;
  }
  if (const engine::Data* shot = entry.Find("shot")) {
    const std::string at = DataReader::Join(path, "shot");
    if (!r.ExpectTable(*shot, at, {"seconds", "bodyHz", "crackCutoffHz", "tailSeconds", "seed"})) return std::nullopt;
    // The parameters start with their own defaults, which serve as fallbacks below. Those defaults
    // must stay within the bounds given here, or a sound that leaves the key out would fail.
    engine::synth::GunShotParams p;
    p.seconds = Bounded(r, *shot, at, "seconds", 0.01, kMaxSoundSeconds, p.seconds);
    p.bodyHz = Bounded(r, *shot, at, "bodyHz", 20, 2000, p.bodyHz);
    p.crackCutoffHz = Bounded(r, *shot, at, "crackCutoffHz", 100, 20000, p.crackCutoffHz);
    p.tailSeconds = Bounded(r, *shot, at, "tailSeconds", 0.001, kMaxSoundSeconds, p.tailSeconds);
    p.seed = Seed(r, *shot, at);
    return engine::synth::GunShot(std::move(name), p);
  }
  if (const engine::Data* click = entry.Find("click")) {
    const std::string at = DataReader::Join(path, "click");
    if (!r.ExpectTable(*click, at, {"seed"})) return std::nullopt;
    return engine::synth::ReloadClick(std::move(name), Seed(r, *click, at));
  }
  if (const engine::Data* step = entry.Find("step")) {
    const std::string at = DataReader::Join(path, "step");
    if (!r.ExpectTable(*step, at, {"surface", "seed"})) return std::nullopt;
    const std::string surface = r.String(*step, at, "surface", true);
    // Starts as Concrete, so the chain below needs no assignment for "concrete" and only has to
    // refuse unknown names.
    engine::synth::Surface kind = engine::synth::Surface::Concrete;
    if (surface == "wood") kind = engine::synth::Surface::Wood;
    else if (surface == "metal") kind = engine::synth::Surface::Metal;
    else if (surface != "concrete") {
      r.Fail(DataReader::Join(at, "surface"), "expected concrete, wood or metal, not \"" + surface + "\"");
      return std::nullopt;
    }
    return engine::synth::Footstep(std::move(name), kind, Seed(r, *step, at));
  }
  if (const engine::Data* noise = entry.Find("noise")) {
    const std::string at = DataReader::Join(path, "noise");
    if (!r.ExpectTable(*noise, at, {"seconds", "decaySeconds", "amplitude", "seed"})) return std::nullopt;
    const float seconds = Bounded(r, *noise, at, "seconds", 0.01, kMaxSoundSeconds, 0.2);
    // Unlike the length, the decay may be 0, which is also what a left-out key gives.
    const float decay = Bounded(r, *noise, at, "decaySeconds", 0, kMaxSoundSeconds, 0);
    const float amplitude = Bounded(r, *noise, at, "amplitude", 0, 1, 0.5);
    return engine::synth::NoiseBurst(std::move(name), seconds, Seed(r, *noise, at), decay, amplitude);
  }
  if (const engine::Data* chime = entry.Find("chime")) {
    const std::string at = DataReader::Join(path, "chime");
    if (!r.ExpectTable(*chime, at, {"hz", "seed"})) return std::nullopt;
    const float hz = Bounded(r, *chime, at, "hz", 100, 3000, 1320);
    return engine::synth::Chime(std::move(name), hz, Seed(r, *chime, at));
  }
  // Find is dereferenced without a null test. That holds because exactly one kind is present and
  // the five others have returned above, so "tone" must be there. A branch for a new kind must
  // come before this point.
  const engine::Data& tone = *entry.Find("tone");
  const std::string at = DataReader::Join(path, "tone");
  if (!r.ExpectTable(tone, at, {"hz", "seconds", "amplitude"})) return std::nullopt;
  const float hz = Bounded(r, tone, at, "hz", 20, 20000, 440);
  const float seconds = Bounded(r, tone, at, "seconds", 0.01, kMaxSoundSeconds, 0.2);
  const float amplitude = Bounded(r, tone, at, "amplitude", 0, 1, 0.5);
  // The waveform is fixed to a sine; the data has no key for it. A tone takes no seed either.
  return engine::synth::Tone(std::move(name), hz, seconds, engine::synth::Waveform::Sine, amplitude);
}

}  // namespace

std::optional<std::vector<engine::AudioClip>> ReadSounds(const engine::Data& data, std::string_view what,
                                                         std::string* error) {
  DataReader r{std::string(what)};
  std::vector<engine::AudioClip> clips;
  std::set<std::string> names;
  if (r.ExpectTable(data, {}, {"sounds"})) {
    const engine::Data::List& list = r.List(data, {}, "sounds", true);
    for (std::size_t i = 0; i < list.size() && r.Ok(); ++i) {
      const std::string path = DataReader::Index("sounds", i);
      std::optional<engine::AudioClip> clip = ReadSound(r, list[i], path);
      // Both tests are needed: the first stops a clip that was made despite a reported value, the
      // second guards the uses of `clip` below.
      if (!r.Ok() || !clip) break;
      // insert gives false in `second` when the name is already in the set, so the later of two
      // equal names is the one reported. The name must be taken before the clip is moved into the
      // list.
      if (!names.insert(clip->Name()).second) {
        r.Fail(DataReader::Join(path, "name"), "another sound is already called \"" + clip->Name() + "\"");
        break;
      }
      clips.push_back(std::move(*clip));
    }
  }
  if (!r.Ok()) {
    // `error` may be null; the empty result alone then tells of the failure.
    if (error != nullptr) *error = r.Error();
    return std::nullopt;
  }
  return clips;
}

}  // namespace content
