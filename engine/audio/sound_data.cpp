/*
 * Builds a clip from a data table that names a sound, its kind and that kind's settings. A missing
 * name or kind, or an unknown kind, fails at once. The other fields are read through Fields, which
 * puts a fallback in place of a bad number and remembers the first problem. That is checked once
 * at the end, so a clip may be synthesised and then thrown away. Fields that a kind does not read
 * are not reported.
 */
#include "engine/audio/sound_data.h"

#include <cmath>
#include <cstdint>
#include <optional>
#include <string_view>

#include "engine/audio/synth.h"
#include "engine/core/data.h"

namespace engine::synth {
namespace {

// Returns nullopt, so that a caller can store the message and leave in one statement. A null
// `error` just drops the message.
std::nullopt_t Fail(std::string* error, std::string message) {
  if (error != nullptr) *error = std::move(message);
  return std::nullopt;
}

// Reads the sound's fields, remembering the first problem.
class Fields {
 public:
  Fields(const Data& data, std::string name) : data_(data), name_(std::move(name)) {}

  // A number within [lo, hi]; `fallback` when the field is absent.
  float Number(const char* field, float fallback, double lo, double hi) {
    const Data* d = data_.Find(field);
    if (d == nullptr) return fallback;
    // Written as a negated range test so that NaN, which fails every comparison, is refused too.
    if (!d->IsNumber() || !(d->AsNumber() >= lo && d->AsNumber() <= hi)) {
      Problem(std::string("\"") + field + "\" must be a number from " + Format(lo) + " to " + Format(hi));
      // Reading goes on with a usable value; the recorded problem still makes SoundFromData fail.
      return fallback;
    }
    return static_cast<float>(d->AsNumber());
  }
  std::uint64_t Seed() { return static_cast<std::uint64_t>(Number("seed", 1, 0, 4294967295.0)); }
  std::string Word(const char* field, const char* fallback) {
    const Data* d = data_.Find(field);
    if (d == nullptr) return fallback;
    if (!d->IsString()) Problem(std::string("\"") + field + "\" must be a string");
    return d->AsString();
  }
  void Problem(std::string message) {
    // Later problems are ignored, so the message names the first one met, together with the sound
    // it belongs to.
    if (problem_.empty()) problem_ = "sound \"" + name_ + "\": " + std::move(message);
  }
  const std::string& FirstProblem() const { return problem_; }

 private:
  // Trims the six decimals of std::to_string for messages: 0.010000 becomes 0.01, and 60.000000
  // becomes 60. and then 60. The decimal point stops the trimming, so the zero of 60 itself
  // survives.
  static std::string Format(double v) {
    std::string s = std::to_string(v);
    s.erase(s.find_last_not_of('0') + 1);
    if (!s.empty() && s.back() == '.') s.pop_back();
    return s;
  }
  // A reference, so the table must outlive this reader.
  const Data& data_;
  std::string name_;
  std::string problem_;
};

}  // namespace

std::optional<AudioClip> SoundFromData(const Data& data, std::string* error) {
  if (!data.IsTable()) return Fail(error, "sound: expected an object");
  const Data* nameField = data.Find("name");
  if (nameField == nullptr || !nameField->IsString() || nameField->AsString().empty())
    return Fail(error, "sound: \"name\" must be a non-empty string");
  std::string name = nameField->AsString();
  const Data* kindField = data.Find("kind");
  if (kindField == nullptr || !kindField->IsString())
    return Fail(error, "sound \"" + name + "\": \"kind\" must be a string");
  const std::string_view kind = kindField->AsString();

  Fields f(data, name);
  std::optional<AudioClip> clip;
  if (kind == "tone") {
    const std::string wave = f.Word("waveform", "sine");
    // Stays Sine for an unknown word as well, but the problem recorded below then rejects the
    // sound.
    Waveform w = Waveform::Sine;
    if (wave == "square") {
      w = Waveform::Square;
    } else if (wave == "saw") {
      w = Waveform::Saw;
    } else if (wave == "triangle") {
      w = Waveform::Triangle;
    } else if (wave != "sine") {
      f.Problem("\"waveform\" must be \"sine\", \"square\", \"saw\" or \"triangle\"");
    }
    clip = Tone(name, f.Number("frequency", 440, 1, 20000), f.Number("seconds", 0.2f, 0, 60), w,
                f.Number("amplitude", 0.5f, 0, 1));
  } else if (kind == "noise") {
    clip = NoiseBurst(name, f.Number("seconds", 0.2f, 0, 60), f.Seed(), f.Number("decaySeconds", 0, 0, 60),
                      f.Number("amplitude", 0.5f, 0, 1));
  } else if (kind == "gunshot") {
    GunShotParams p;
    // The fallback is the value `p` already holds, so absent fields keep the synthesiser's
    // defaults. The reads are separate statements, so with several bad fields the one read first
    // here is reported.
    p.seconds = f.Number("seconds", p.seconds, 0.01, 10);
    p.bodyHz = f.Number("bodyHz", p.bodyHz, 20, 2000);
    p.crackCutoffHz = f.Number("crackHz", p.crackCutoffHz, 100, 20000);
    p.tailSeconds = f.Number("tailSeconds", p.tailSeconds, 0.01, 5);
    p.seed = f.Seed();
    clip = GunShot(name, p);
  } else if (kind == "reload") {
    clip = ReloadClick(name, f.Seed());
  } else if (kind == "footstep") {
    const std::string surface = f.Word("surface", "concrete");
    // As with the waveform, an unknown surface keeps this value and is rejected at the end.
    Surface s = Surface::Concrete;
    if (surface == "wood") {
      s = Surface::Wood;
    } else if (surface == "metal") {
      s = Surface::Metal;
    } else if (surface != "concrete") {
      f.Problem("\"surface\" must be \"concrete\", \"wood\" or \"metal\"");
    }
    clip = Footstep(name, s, f.Seed());
  } else if (kind == "hit") {
    clip = Hit(name, f.Seed());
  } else if (kind == "silence") {
    clip = AudioClip::Silence(name, f.Number("seconds", 1, 0, 3600));
  } else {
    // No field has been read on this path, so there is no earlier problem to report instead.
    return Fail(error, "sound \"" + name + "\": unknown kind \"" + std::string(kind) + "\"");
  }
  // Must come after the last field is read; otherwise a clip made from fallback values could be
  // returned as valid.
  if (!f.FirstProblem().empty()) return Fail(error, f.FirstProblem());
  return clip;
}

}  // namespace engine::synth
