/*
 * Turns picture tiers to and from names and stored numbers, and lowers the tier when a window of
 * measured frame times has a median over budget.
 */
#include "apps/cafe/render/render_quality.hpp"

#include <algorithm>

namespace cafe_app {

namespace {
// In the order of QualityTier, whose values index it.
constexpr std::array<std::string_view, 3> kNames = {"low", "medium", "high"};
}

std::string_view to_string(QualityTier tier) {
  return kNames[static_cast<int>(tier)];
}

std::optional<QualityTier> quality_tier_named(std::string_view name) {
  for (int i = 0; i < static_cast<int>(kNames.size()); ++i)
    if (kNames[i] == name) return static_cast<QualityTier>(i);
  return std::nullopt;
}

std::optional<QualityTier> quality_tier_chosen(int stored) {
  if (stored < 1 || stored > static_cast<int>(kNames.size())) return std::nullopt;
  return static_cast<QualityTier>(stored - 1);
}

bool QualityGovernor::frame(double seconds) {
  if (fixed_ || tier_ == QualityTier::Low) return false;
  // Written as a negation so that NaN is dropped too.
  if (!(seconds > 0.0) || seconds > kIgnoredAboveSeconds) return false;
  window_[count_++] = seconds;
  seconds_ += seconds;
  // Frames of 0.4 s pass 1.5 s at the fourth, yet wait for a fifth; fast frames end the window at
  // 45, the array's size.
  if (count_ < kWindowFrames && (seconds_ < kWindowSeconds || count_ < kFewestFrames)) return false;
  const auto middle = window_.begin() + count_ / 2;
  std::nth_element(window_.begin(), middle, window_.begin() + count_);
  const double median = *middle;
  count_ = 0;
  seconds_ = 0.0;
  if (median <= kBudgetSeconds) return false;
  // A median of 0.05 s costs one step, 0.07 s two; Medium minus two stops at Low.
  const int steps = median > 2 * kBudgetSeconds ? 2 : 1;
  tier_ = static_cast<QualityTier>(std::max(0, static_cast<int>(tier_) - steps));
  return true;
}

void QualityGovernor::fix(std::optional<QualityTier> tier) {
  fixed_ = tier.has_value();
  tier_ = tier.value_or(QualityTier::High);
  count_ = 0;
  seconds_ = 0.0;
}

}  // namespace cafe_app
