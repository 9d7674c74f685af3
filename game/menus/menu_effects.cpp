/*
 * Slides interface panels in from off screen, starts the main menu's sparkles and runs its
 * repeating background blink. A panel captures its rect and resting place on creation, jumps one
 * screen length away when enabled, then covers part of the way back each frame. The sparkles and
 * the storm are reached through references held by MainMenuGame, and one that yields nothing is
 * skipped.
 */
#include "game/menus/menu_effects.hpp"

#include <algorithm>

#include "game/menus/MainMenuGame.hpp"
#include "game/menus/menu_support.hpp"
#include "platform/engine/components/animation.hpp"
#include "platform/engine/components/scene_refs.hpp"
#include "platform/engine/core/runtime.hpp"

// ---------------------------------------------------------------------------------------------
// UISlideIn

void UISlideIn::on_create() {
  rectObject =
      engine::Handle<engine::RectTransform>(object().get_component<engine::RectTransform>());
  if (auto* rect = rectObject.get()) {
    // Both positions begin equal, so the axis the slide does not use already holds its resting
    // value and is written back unchanged each frame.
    startingPosition = rect->anchoredPosition;
    anchoredPosition = rect->anchoredPosition;
  }
}

void UISlideIn::on_enable() {
  OpenWindow();
}

void UISlideIn::OpenWindow() {
  // Added to the current position: showing it again mid-slide starts a screen further out.
  switch (slideType) {
    case SlideType::FromBottom:
      // With a rest y of 40 and a screen 1080 high, the panel starts at -1040 and climbs back to
      // 40.
      startingPosition.y -= static_cast<float>(engine::Screen::height());
      break;
    case SlideType::FromTop:
      startingPosition.y += static_cast<float>(engine::Screen::height());
      break;
    case SlideType::FromLeft:
      startingPosition.x -= static_cast<float>(engine::Screen::width());
      break;
    case SlideType::FromRight:
      startingPosition.x += static_cast<float>(engine::Screen::width());
      break;
  }
  if (auto* rect = rectObject.get()) rect->anchoredPosition = startingPosition;
}

float UISlideIn::smooth_step(float a, float b, float t) {
  t = std::clamp(t, 0.0f, 1.0f);
  // The curve is flat near 0, so a small t moves far less than its value: 0.1 gives a weight of
  // 0.028, while 0.5 gives 0.5.
  const float w = 3.0f * t * t - 2.0f * t * t * t;
  return a + (b - a) * w;
}

void UISlideIn::on_frame() {
  // The same fraction of the remaining distance every frame: fast at first, slow near rest.
  switch (slideType) {
    case SlideType::FromLeft:
    case SlideType::FromRight:
      // The last result is the next start. With smooth at 0.5, a slide from -1040 to 40 goes to
      // -500, then -230. At 0 the panel never leaves its off-screen start; at 1 it arrives in one
      // frame.
      startingPosition.x = smooth_step(startingPosition.x, anchoredPosition.x, smooth);
      break;
    case SlideType::FromBottom:
    case SlideType::FromTop:
      startingPosition.y = smooth_step(startingPosition.y, anchoredPosition.y, smooth);
      break;
  }
  if (auto* rect = rectObject.get()) rect->anchoredPosition = startingPosition;
}

void UISlideIn::describe(engine::TypeBuilder<UISlideIn>& t) {
  t.field("slideType", &UISlideIn::slideType, {"FromBottom", "FromTop", "FromLeft", "FromRight"})
      .field("smooth", &UISlideIn::smooth);
  t.private_field("rectObject", &UISlideIn::rectObject)
      .private_field("anchoredPosition", &UISlideIn::anchoredPosition)
      .private_field("startingPosition", &UISlideIn::startingPosition);
  t.op("OpenWindow", &UISlideIn::OpenWindow);
}

// ---------------------------------------------------------------------------------------------
// SparklesHandler

void SparklesHandler::SparklesHandler_Func() {
  MainMenuGame* menu = MainMenuGame::Instance.get().get();
  if (!menu) return;
  engine::SceneObject* sparkles = menu->Sparkles_Particles.get();
  if (!sparkles) return;
  // Activation comes before Play because enabling a particle system drops its live particles.
  sparkles->set_active(true);
  if (auto* particles = sparkles->get_component<engine::ParticleSystem>()) particles->Play();
}

void SparklesHandler::describe(engine::TypeBuilder<SparklesHandler>& t) {
  t.op("SparklesHandler_Func", &SparklesHandler::SparklesHandler_Func);
}

// ---------------------------------------------------------------------------------------------
// The main menu's storm

engine::TimedSequence MainMenuGame::BG_Co() {
  co_await engine::Seconds(3);
  // The image goes dark at the moment the storm particles start and returns 0.2 seconds later, so
  // one cycle lasts about 3.2 seconds.
  engine::enable_image(BG1, false);
  if (auto* storm = Storm_Particles.get())
    if (auto* particles = storm->get_component<engine::ParticleSystem>()) particles->Play();
  co_await engine::Seconds(0.2);
  engine::enable_image(BG1, true);
  // Each routine hands over to a fresh one, so every BG_Handler call adds a lasting cycle.
  start_sequence(BG_Co());
}

void MainMenuGame::BG_Handler() {
  start_sequence(BG_Co());
}
