#include "apps/presentation/view/notices.hpp"

#include <algorithm>

#include "game/cues/DisabledNotice.hpp"

namespace cafe_app {
namespace {

constexpr engine::Color kBox{0.06f, 0.06f, 0.1f, 0.92f};
constexpr engine::Color kText{1.0f, 1.0f, 1.0f, 1.0f};

void boxed_text(std::vector<UiItem>& out, Rect box, const std::string& text, int size,
                engine::Color text_color) {
  UiItem back;
  back.rect = box;
  back.color = kBox;
  out.push_back(back);
  UiItem t;
  t.kind = UiItem::Kind::Text;
  t.rect = Rect{box.x + 8, box.y, box.w - 16, box.h};
  t.text = text;
  t.font_size = size;
  t.color = text_color;
  out.push_back(t);
}

constexpr double kLinkSeconds = 4.0;

}  // namespace

bool is_web_address(std::string_view url) {
  if (url.size() > 2048) return false;
  if (!url.starts_with("https://") && !url.starts_with("http://")) return false;
  for (char c : url)
    if (static_cast<unsigned char>(c) <= 0x20 || c == 0x7f) return false;
  return true;
}

std::string Notices::link_text(const std::string& url, bool opened) {
  return opened ? "Opened in your browser: " + url : url + "  (copied)";
}

void Notices::link(const std::string& url, bool opened, double now) {
  std::erase_if(shown_, [&](const Shown& s) { return s.until <= now || s.link; });
  shown_.push_back({link_text(url, opened), Rect{}, now + kLinkSeconds, 500.0f, true});
}

void Notices::refused(const engine::SceneObject& button, Rect rect, double now) {
  std::string text;
  for (const engine::SceneObject* o = &button; o && text.empty(); o = o->parent())
    if (const auto* notice = o->get_component<DisabledNotice>()) text = notice->text;
  std::erase_if(shown_, [&](const Shown& s) { return s.until <= now || s.text == text; });
  shown_.push_back({text, rect, now + (text.empty() ? kFlashSeconds : kShowSeconds)});
}

void Notices::say(std::string text, glm::vec2 screen, double now) {
  std::erase_if(shown_, [&](const Shown& s) { return s.until <= now || s.text == text; });
  shown_.push_back({std::move(text), Rect{screen.x * 0.5f, screen.y - 52.0f, 0.0f, 0.0f},
                    now + kSaySeconds, 760.0f});
}

std::vector<UiItem> Notices::items(glm::vec2 screen, double now) const {
  std::vector<UiItem> out;
  for (const Shown& s : shown_) {
    if (s.until <= now) continue;
    if (s.text.empty()) {
      UiItem flash;
      flash.rect = s.rect;
      flash.color = {1.0f, 1.0f, 1.0f, 0.45f};
      out.push_back(flash);
      continue;
    }
    if (s.link) {
      // At the foot of the screen, clear of the menus' buttons in its corners.
      const float w = std::min(screen.x - 16.0f, 500.0f), h = 34.0f;
      boxed_text(out, Rect{(screen.x - w) * 0.5f, screen.y - h - 4.0f, w, h}, s.text, 16, kText);
      continue;
    }
    // Under the button, or over it near the bottom of the screen; always on the screen.
    const float w = std::min(screen.x - 16.0f, s.width), h = 40.0f;
    float y = s.rect.y + s.rect.h + 6.0f;
    if (y + h > screen.y - 4.0f) y = s.rect.y - h - 6.0f;
    const float x = std::clamp(s.rect.center().x - w * 0.5f, 8.0f, screen.x - w - 8.0f);
    boxed_text(out, Rect{x, std::max(y, 4.0f), w, h}, s.text, 20, kText);
  }
  return out;
}

std::vector<UiItem> Notices::offline_banner(glm::vec2 screen) {
  std::vector<UiItem> out;
  const float w = std::min(screen.x - 16.0f, 520.0f);
  boxed_text(out, Rect{(screen.x - w) * 0.5f, 4.0f, w, 34.0f},
             "Offline: no internet connection (F9 reconnects)", 20, {1.0f, 0.78f, 0.35f, 1.0f});
  return out;
}

}  // namespace cafe_app
