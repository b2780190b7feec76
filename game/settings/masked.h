#pragma once
// An amount held in memory offset by the per-run masking value (the local player's cash, prices
// and ammunition counts), so the real number is never stored as it is. Every amount a caller
// gives or reads is the real value.
namespace game {

class Masked {
 public:
  // `mask` is the run's masking value (GameSettings::MaskingValue()).
  Masked(int mask, int real) : mask_(mask), held_(real + mask) {}

  int Get() const { return held_ - mask_; }
  void Set(int real) { held_ = real + mask_; }
  // The value as it sits in memory.
  int Held() const { return held_; }

 private:
  int mask_;
  int held_;
};

}  // namespace game
