// The web page's side of the window's platform seams.
#include <emscripten.h>

#include "apps/cafe/window/platform_seams.hpp"

namespace cafe_app {

// A new tab (or the store app, for a market: address on a phone), never this page.
void open_link(const std::string& url) {
  EM_ASM({ window.open(UTF8ToString($0), "_blank", "noopener"); }, url.c_str());
}

void reap_openers() {}

}  // namespace cafe_app
