#pragma once
// The check that nothing on a screen sits over anything else: given what is drawn (back to
// front), it names every pair of texts that overlap, every text that a button or a picture
// partly covers, every button that overlaps another, every two answering buttons that say the
// same, and every button or text that leaves the screen. What a panel (a pop-up, its dimmed
// backdrop) covers whole is hidden, not overlapped, and a button's own label and pictures belong to
// it. No OpenGL here: the window hands in how large a text is drawn, so the same check runs on any
// list of items.
#include <functional>
#include <glm/glm.hpp>
#include <string>
#include <vector>

#include "apps/presentation/view/ui_layout.hpp"

namespace cafe_app {

// The size a text item's words take when drawn, in screen units.
using TextMeasure = std::function<glm::vec2(const UiItem& text)>;

// Where a text item's words are drawn: centred in its rectangle (or from its left edge), as the
// renderer places them.
Rect drawn_text_box(const UiItem& text, glm::vec2 size);

// One line per problem, naming the items ("'Skip' [Skip Button] over 'Skip' [SkipButton2]").
std::vector<std::string> layout_problems(const std::vector<UiItem>& items, glm::vec2 screen,
                                         const TextMeasure& measure);

}  // namespace cafe_app
