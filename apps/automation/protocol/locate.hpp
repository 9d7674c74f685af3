#pragma once
// "locate": where an interface element is drawn now, in interface units. cafe-sim answers it
// from the interface as the presentation library lays it out on the run's screen (every control
// the scenes carry shown, as on a phone); the window answers it from what it draws, and adds the
// full-screen ad's close button.
//
//   {"cmd":"locate","object":"Play"}            -> {"ok":true,"rect":[x,y,w,h],"screen":[w,h]}
//   {"cmd":"locate","op":"MainMenuGame.OnAccept"}  (a button whose click calls it; "arg" too)
#include <nlohmann/json.hpp>

#include "apps/presentation/view/ui_layout.hpp"

namespace runner {

// The reply to a locate request over `ui`. Throws Refusal: bad_request without "object" or "op",
// not_drawn when nothing of it is drawn.
nlohmann::json locate_reply(const cafe_app::UiFrame& ui, const nlohmann::json& request);

// The interface of the running engine as a run without a window shows it: laid out on the run's
// screen size (engine::Screen).
cafe_app::UiFrame headless_ui(const engine::Engine& engine);

}  // namespace runner
