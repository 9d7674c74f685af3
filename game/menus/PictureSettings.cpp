/*
 * Shows the stored picture quality on a label and steps to the next choice on request. The
 * component keeps no copy: each step writes the preference, and show() reads it back for the
 * label.
 */
#include "game/menus/PictureSettings.hpp"

#include <array>

#include "game/saved_state/keys.hpp"
#include "platform/engine/components/scene_refs.hpp"
#include "platform/engine/core/runtime.hpp"

using engine::Prefs;
namespace key = saved_state::key;

namespace {
// The position is the stored number, so reordering the names would relabel saved choices.
constexpr std::array<const char*, PictureSettings::kChoices> kQualityNames = {"Auto", "Low",
                                                                              "Medium", "High"};
int stored_choice() {
  const int choice = Prefs::get_int(key::kPictureQuality, 0);
  return choice >= 0 && choice < PictureSettings::kChoices ? choice : 0;
}
}  // namespace

void PictureSettings::on_enable() {
  show();
}

void PictureSettings::NextPictureQuality() {
  const int now = Prefs::get_int(key::kPictureQuality, 0);
  // From 2 the next is 3; from 3 it is 0, since 4 is not below kChoices.
  const int next = now >= 0 && now + 1 < kChoices ? now + 1 : 0;
  Prefs::set_int(key::kPictureQuality, next);
  show();
}

std::string PictureSettings::quality_text(int choice) {
  if (choice < 0 || choice >= kChoices) choice = 0;
  return std::string("Graphics: ") + kQualityNames[choice];
}

void PictureSettings::show() {
  engine::set_text(QualityLabel, quality_text(stored_choice()));
}

void PictureSettings::describe(engine::TypeBuilder<PictureSettings>& t) {
  t.field("QualityLabel", &PictureSettings::QualityLabel);
  t.op("NextPictureQuality", &PictureSettings::NextPictureQuality);
}
