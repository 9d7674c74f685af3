#pragma once
// What the scene's picture costs: multisampling, the sun's shadow map and the share of the
// window's pixels the scene is drawn at, in three tiers. The window draws at the highest; the web
// page picks a tier from the frame times it measures (QualityGovernor) and steps down when frames
// run long, since a phone's browser may draw in software and every pixel and sample then counts.
#include <array>
#include <optional>
#include <string_view>

namespace cafe_app {

struct RenderQuality {
  int samples = 4;            // multisampling of the scene's frame; 1 is none
  bool shadows = true;        // the sun casts shadows (a shadow pass each frame)
  int shadow_size = 2048;     // the shadow map's side in texels
  float render_scale = 1.0f;  // the scene's pixels per window pixel, each way (0.5: a quarter)
};

enum class QualityTier { Low, Medium, High };

// High: today's picture. Medium: no multisampling, a quarter of the shadow map's texels and three
// quarters of the pixels each way. Low: no shadows, half the pixels each way. A scene drawn
// below the window's size is scaled up when resolved, which multisampled frames cannot be, so
// every tier below 1 draws without multisampling.
inline RenderQuality quality_of(QualityTier tier) {
  switch (tier) {
    case QualityTier::Low:
      return {1, false, 1, 0.5f};
    case QualityTier::Medium:
      return {1, true, 1024, 0.75f};
    case QualityTier::High:
      break;
  }
  return {};
}

std::string_view to_string(QualityTier tier);
std::optional<QualityTier> quality_tier_named(std::string_view name);
// The player's stored choice ("PictureQuality": 1 low, 2 medium, 3 high); anything else is none,
// which leaves the choice to the frontend.
std::optional<QualityTier> quality_tier_chosen(int stored);

// Picks the tier from the frames' times: it starts at the highest and steps down while frames
// run long (their median over a window of frames, or of a second and a half on a slow device,
// above the budget), two steps at once when they take more than twice the budget. It never steps up
// by itself: a tier that once ran long would run long again and the picture would flicker between
// two tiers. A fixed tier (the player's setting) turns it off.
class QualityGovernor {
 public:
  static constexpr double kBudgetSeconds = 1.0 / 30.0;  // the slowest a level plays smoothly
  static constexpr int kWindowFrames = 45;
  static constexpr double kWindowSeconds = 1.5;
  static constexpr int kFewestFrames = 5;  // a window of time holds at least these
  // Longer gaps are a hidden tab or a scene loading, not the cost of a frame (a loading hitch
  // below it is one frame among many in the median).
  static constexpr double kIgnoredAboveSeconds = 1.0;

  QualityTier tier() const { return tier_; }
  bool fixed() const { return fixed_; }
  // Counts one frame's time; returns true when the tier changed.
  bool frame(double seconds);
  // The player's choice: a tier held from now on, or none to let frame times pick again (from
  // the highest).
  void fix(std::optional<QualityTier> tier);

 private:
  QualityTier tier_ = QualityTier::High;
  bool fixed_ = false;
  std::array<double, kWindowFrames> window_{};
  int count_ = 0;
  double seconds_ = 0.0;  // in the window so far
};

}  // namespace cafe_app
