#pragma once
// The Settings panel's picture quality: Auto (the frontend chooses), Low, Medium or High, kept in
// the preference store ("PictureQuality": 0 or absent Auto, 1 Low, 2 Medium, 3 High), which the
// window and the web page read every frame; the button's label says the current choice.
#include <string>

#include "platform/engine/components/ui.hpp"
#include "platform/engine/core/object.hpp"
#include "platform/engine/core/reflect.hpp"

class PictureSettings : public engine::Component {
 public:
  static constexpr const char* kTypeName = "PictureSettings";
  static constexpr int kChoices = 4;  // Auto, Low, Medium, High

  engine::Handle<engine::Text> QualityLabel;

  void on_enable() override;
  // The next choice, round to Auto after High; a stored value off the list goes to Auto.
  void NextPictureQuality();
  // What the label says for a stored choice.
  static std::string quality_text(int choice);

  static void describe(engine::TypeBuilder<PictureSettings>& t);

 private:
  void show();
};
