/*
 * Fetches a list of icon ads, retrying until a usable one arrives, then downloads a picture for
 * each record. on_create keeps one loader alive across scene loads and starts GetRequest; a failed
 * attempt hands over to RetryLater, which starts GetRequest again after a wait. Once the list is
 * stored, one GetTextureForAds sequence per record fills in its sprite and marks it ready. Readers
 * find the loader through serverAdInstance and check adsFetched for the list and ready for each
 * picture.
 */
#include "game/crosspromo/ServerIconAD.hpp"

#include "platform/engine/components/scene_refs.hpp"
#include "platform/engine/core/runtime.hpp"
#include "platform/engine/data/settings.hpp"
#include "platform/engine/net/network.hpp"

// While a first loader exists, a later one passes on its placements, destroys its object and
// returns before it can claim the instance or start a second fetch.
void ServerIconAD::on_create() {
  if (ServerIconAD* first = serverAdInstance.get().get(); first && first != this) {
    // A later menu brings its own placements; the loader that stays shows icons in them.
    if (!iconsPlacements.empty()) first->iconsPlacements = iconsPlacements;
    engine::Objects::destroy(object());
    return;
  }
  serverAdInstance = engine::Handle<ServerIconAD>(this);
  engine::Objects::survive_loads(object());
  fetchURL = engine::Settings::get_string("fetchURL", fetchURL);
  start_sequence(GetRequest(fetchURL));
}

engine::TimedSequence ServerIconAD::RetryLater(std::string uri) {
  co_await engine::Seconds(waitTime);
  // From the default of 1, the waits run 1, 2, 3 and so on up to 10 seconds, then stay at 10. The
  // raise comes after the wait, so the number GetRequest has just logged is the wait that follows.
  if (waitTime < kLongestWait) ++waitTime;
  start_sequence(GetRequest(uri));
}

engine::TimedSequence ServerIconAD::GetRequest(std::string uri) {
  if (!engine::Application::online()) {
    start_sequence(RetryLater(uri));
    co_return;
  }
  auto request = engine::Network::get(uri);
  co_await request.wait();
  // Any code but 200 counts as failed, even another success code such as 204.
  if (request->network_error || request->response_code != 200) {
    // Failed attempts wait like offline ones, so a broken server is not asked without end.
    std::string why =
        request->network_error ? request->error : "HTTP " + std::to_string(request->response_code);
    engine::Log::warning("Icon ad feed " + engine::printable(uri) + " not fetched: " + why +
                         "; next attempt in " + std::to_string(waitTime) + " s");
    start_sequence(RetryLater(uri));
    co_return;
  }
  FeedParse feed = ParseIconAdFeed(request->body);
  if (!feed.ok) {
    engine::Log::warning("Icon ad feed " + engine::printable(uri) + " unusable: " + feed.error +
                         "; next attempt in " + std::to_string(waitTime) + " s");
    start_sequence(RetryLater(uri));
    co_return;
  }
  for (const auto& why : feed.skipped) engine::Log::warning("Icon ad feed: skipped " + why);
  if (feed.ignored > 0)
    engine::Log::warning("Icon ad feed: " + std::to_string(feed.ignored) +
                         " records past the first " + std::to_string(kMaxFeedRecords) + " ignored");
  fetchedAds = std::move(feed.records);
  // The list is complete before any download starts and never changes afterwards, so each
  // download finds its record by position.
  for (std::size_t i = 0; i < fetchedAds.size(); ++i) start_sequence(GetTextureForAds(i));
  // Says only that the list is complete; pictures may still be loading or may have failed, which
  // is why each record has its own ready flag.
  adsFetched = true;
}

engine::TimedSequence ServerIconAD::GetTextureForAds(std::size_t position) {
  const std::string link = fetchedAds[position].image_link;
  if (!engine::Network::fetchable(link)) {
    engine::Log::warning("Icon ad " + std::to_string(fetchedAds[position].id) +
                         ": picture address " + engine::printable(link) +
                         " is not an http or https address; not fetched");
    co_return;
  }
  auto picture = engine::Network::get_picture(link);
  co_await picture.wait();
  // The record is looked up again after the wait, so its position is checked against the list
  // first.
  if (!picture->ok() || position >= fetchedAds.size()) {
    if (picture->done && !picture->ok())
      engine::Log::warning("Icon ad picture " + engine::printable(link) +
                           " not used: " + picture->error);
    co_return;  // the record stays not ready; there is no retry
  }
  IconAd& ad = fetchedAds[position];
  // The download's texture belongs to this download alone, so the record takes it over.
  ad.myTexture = picture->texture;
  const auto size =
      glm::vec2(static_cast<float>(ad.myTexture->width), static_cast<float>(ad.myTexture->height));
  ad.spriteRunTime =
      engine::Sprite::create(ad.myTexture, glm::vec2(0.0f), size, glm::vec2(0.5f), 100.0f);
  ad.spriteRunTime->name = "IconAd " + std::to_string(ad.id);
  // Set last, because icons use spriteRunTime once they see ready.
  ad.ready = true;
}

// Switches placements first to last, both included, and stops at the end of the list: with two
// entries, the pop-up's call for 2 to 2 does nothing.
void ServerIconAD::SetPlacements(std::size_t first, std::size_t last, bool active) {
  for (std::size_t i = first; i <= last && i < iconsPlacements.size(); ++i)
    engine::set_active(iconsPlacements[i], active);
}

void ServerIconAD::EnableMenuIconAd() {
  SetPlacements(0, 1, true);
}
void ServerIconAD::DisableMenuIconAd() {
  SetPlacements(0, 1, false);
}
void ServerIconAD::EnablePopupIconAd() {
  SetPlacements(2, 2, true);
}
void ServerIconAD::DisablePopupIconAd() {
  SetPlacements(2, 2, false);
}

void ServerIconAD::describe(engine::TypeBuilder<ServerIconAD>& t) {
  t.field("fetchedAds", &ServerIconAD::fetchedAds)
      .field("adsFetched", &ServerIconAD::adsFetched)
      .field("waitTime", &ServerIconAD::waitTime)
      .field("fetchURL", &ServerIconAD::fetchURL)
      .field("iconsPlacements", &ServerIconAD::iconsPlacements)
      .field("attachedObjects", &ServerIconAD::attachedObjects);
  t.op("EnableMenuIconAd", &ServerIconAD::EnableMenuIconAd)
      .op("DisableMenuIconAd", &ServerIconAD::DisableMenuIconAd)
      .op("EnablePopupIconAd", &ServerIconAD::EnablePopupIconAd)
      .op("DisablePopupIconAd", &ServerIconAD::DisablePopupIconAd);
}
