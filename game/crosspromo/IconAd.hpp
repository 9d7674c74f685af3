#pragma once
// One cross-promotion record of the feed: six fields from the server's JSON, three filled on the
// device once its picture has arrived.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/engine/components/rendering.hpp"
#include "platform/engine/core/reflect.hpp"

class IconAd {
 public:
  // ---- from the feed ----
  int id = 0;
  std::string bundle_id;
  std::string image_url;  // carried, never read
  bool active = false;
  std::string image_link;
  std::string hit_link;
  // ---- on the device ----
  std::shared_ptr<engine::Texture> myTexture;
  bool ready = false;
  std::shared_ptr<engine::Sprite> spriteRunTime;

  // Maps one JSON object text onto a new record: an absent (or null) key leaves its field at the
  // default, other keys are ignored. Empty when the text is not a JSON object or a known key holds
  // a value of the wrong type (an id outside 32 bits counts as wrong); `error` then says which.
  static std::optional<IconAd> CreateIconFromJSON(std::string_view jsonString,
                                                  std::string* error = nullptr);
  // The same mapping for an object already parsed (each element of the feed).
  static std::optional<IconAd> FromJsonObject(const nlohmann::json& object,
                                              std::string* error = nullptr);

  // The tap: the analytics event, the promoted app's store page, and a ping of the hit link.
  void CallIcon() const;

  // The store page of a package: https://<StoreWebHost>/store/apps/details?id=<bundle_id
  // percent-encoded as a query value>.
  static std::string StoreAddress(std::string_view store_host, std::string_view bundle_id);

  static void describe(engine::StructBuilder<IconAd>& s);
};

// The feed body: a JSON array of objects, each mapped with CreateIconFromJSON, in feed order.
// Only the first kMaxFeedRecords elements are read; the rest are counted in `ignored`, so a feed
// of any length costs at most that many records (and pictures).
inline constexpr std::size_t kMaxFeedRecords = 64;
struct FeedParse {
  bool ok = false;    // false: the body is not a JSON array of objects
  std::string error;  // why not (printable)
  std::vector<IconAd> records;
  // Objects skipped because a known key had a wrong type: their positions and why.
  std::vector<std::string> skipped;
  std::size_t ignored = 0;  // elements past the first kMaxFeedRecords
};
FeedParse ParseIconAdFeed(std::string_view body);

// Percent-encodes every byte except the unreserved letters, digits and "-._~".
std::string PercentEncode(std::string_view text);
