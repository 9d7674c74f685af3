// A link always answers: the menu's links go to the browser where an opener takes them, and
// otherwise (no opener, no display, an address no browser opens) the address is copied to the
// clipboard and shown on screen. Only web addresses ever reach the opener.
#include <SDL2/SDL.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "apps/cafe/window/frontend.hpp"
#include "apps/presentation/view/notices.hpp"
#include "tests/apps/app_content.hpp"

namespace {

TEST(WebAddress, OnlyPlainWebAddressesAreHandedToTheOpener) {
  const struct {
    const char* url;
    bool web;
  } cases[] = {
      {"https://example.org/privacy", true},
      {"http://127.0.0.1:8080/site", true},
      {"market://details?id=com.example.cafe", false},  // a store app's address
      {"file:///etc/passwd", false},
      {"--help", false},                    // an opener would read it as its option
      {"https://example.org/a b", false},   // spaces split it
      {"https://example.org/\nrm", false},  // control characters
      {"HTTPS://example.org", false},       // not as the game writes them
      {"", false},
  };
  for (const auto& c : cases) EXPECT_EQ(cafe_app::is_web_address(c.url), c.web) << c.url;
  EXPECT_FALSE(cafe_app::is_web_address("https://" + std::string(3000, 'a')));
}

class LinksTest : public cafe_test::ShippedWindowTest {
 protected:
  void open_with_opener(bool opener_takes) {
    data_ = std::filesystem::temp_directory_path() / ("cafe-app-links-" + std::to_string(getpid()));
    cafe_app::FrontendOptions o = cafe_test::AppContent::shipped_options(data_);
    o.link_opener = [this, opener_takes](const std::string& url) {
      handed_.push_back(url);
      return opener_takes;
    };
    frontend_ = std::make_unique<cafe_app::Frontend>(o);
    ask({{"cmd", "until"}, {"object", "PrivacyPolicyPanel"}, {"active", true}, {"timeout", 20}});
    ask({{"cmd", "press"}, {"op", "MainMenuGame.OnAccept"}});
    ask({{"cmd", "until"}, {"object", "LobbyPanel"}, {"active", true}, {"timeout", 20}});
    ask({{"cmd", "seconds"}, {"s", 1.5}});
  }
  std::string notice() {
    for (const auto& item : frontend_->notices().items(frontend_->screen(), 0.1))
      if (item.kind == cafe_app::UiItem::Kind::Text) return item.text;
    return {};
  }
  std::string opened_url() {
    std::string url;
    for (long since = 0;;) {
      const nlohmann::json r = ask({{"cmd", "events"}, {"since", since}});
      for (const auto& e : r["events"])
        if (e.value("kind", "") == "url") url = e.value("url", "");
      if (r["events"].empty() || r.value("next", since) == since) return url;
      since = r.value("next", since);
    }
  }
  std::vector<std::string> handed_;
};

TEST_F(LinksTest, TheMenusLinksOpenTheBrowserOrAreCopiedAndShown) {
  const struct {
    const char* button;
    bool opener_takes;
    bool web;  // a web address, which the opener is asked to take
  } cases[] = {
      {"PrivacyPolicyButton", true, true},
      {"VisitSiteButton", false, true},
      {"RateUsButton", true, false},  // the store app's market: address
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.button);
    open_with_opener(c.opener_takes);
    SDL_SetClipboardText("");
    ask({{"cmd", "click"}, {"object", c.button}});
    ask({{"cmd", "frames"}, {"n", 2}});
    const std::string url = opened_url();
    ASSERT_FALSE(url.empty()) << "the button opened no address";
    EXPECT_EQ(handed_.size(), c.web ? 1u : 0u);
    const bool opened = c.web && c.opener_takes;
    EXPECT_EQ(notice(), cafe_app::Notices::link_text(url, opened));
    char* clip = SDL_GetClipboardText();
    EXPECT_EQ(std::string(clip ? clip : ""), opened ? "" : url);
    SDL_free(clip);
    handed_.clear();
    TearDown();
  }
}

}  // namespace
