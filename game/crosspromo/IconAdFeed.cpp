// Reading the feed: text in, records out. Nothing here touches the engine, so the fuzz target
// builds it alone.
#include <algorithm>
#include <limits>
#include <nlohmann/json.hpp>

#include "game/crosspromo/IconAd.hpp"

namespace {

using nlohmann::json;

// Stores v in `out` only if it is an integer that fits; otherwise returns false and leaves `out`
// as it was. 2147483647 is accepted, while 2147483648 and 1.0 are refused.
bool read_int32(const json& v, int& out) {
  // Tested first because the library counts unsigned values as integers too: 18446744073709551615
  // read as a signed 64-bit value would become -1 and pass the range check.
  if (v.is_number_unsigned()) {
    auto u = v.get<std::uint64_t>();
    if (u > static_cast<std::uint64_t>(std::numeric_limits<int>::max())) return false;
    out = static_cast<int>(u);
    return true;
  }
  if (!v.is_number_integer()) return false;
  auto i = v.get<std::int64_t>();
  if (i < std::numeric_limits<int>::min() || i > std::numeric_limits<int>::max()) return false;
  out = static_cast<int>(i);
  return true;
}

}  // namespace

// Checks the keys one by one and stops at the first wrong type, so `error` names a single key. On
// success `error` is not written.
std::optional<IconAd> IconAd::FromJsonObject(const json& object, std::string* error) {
  auto fail = [&](std::string why) -> std::optional<IconAd> {
    if (error) *error = std::move(why);
    return std::nullopt;
  };
  if (!object.is_object()) return fail("not a JSON object");
  IconAd ad;
  // A key the record knows, present and not null, must hold its own type; absent keeps the
  // default. The key names are ours, so naming them in the message is safe.
  auto text = [&](const char* key, std::string& field) {
    auto it = object.find(key);
    if (it == object.end() || it->is_null()) return true;
    if (!it->is_string()) return false;
    field = it->get<std::string>();
    return true;
  };
  // Absent and null keys never reach read_int32, so {"id": null} gives id 0, while {"id": "7"} is
  // refused.
  if (auto it = object.find("id"); it != object.end() && !it->is_null() && !read_int32(*it, ad.id))
    return fail("'id' is not a 32-bit integer");
  if (auto it = object.find("active"); it != object.end() && !it->is_null()) {
    if (!it->is_boolean()) return fail("'active' is not true or false");
    ad.active = it->get<bool>();
  }
  if (!text("bundle_id", ad.bundle_id)) return fail("'bundle_id' is not a string");
  if (!text("image_url", ad.image_url)) return fail("'image_url' is not a string");
  if (!text("image_link", ad.image_link)) return fail("'image_link' is not a string");
  if (!text("hit_link", ad.hit_link)) return fail("'hit_link' is not a string");
  return ad;
}

std::optional<IconAd> IconAd::CreateIconFromJSON(std::string_view jsonString, std::string* error) {
  // With exceptions off, malformed text yields a discarded value, which has to be checked before
  // any other use.
  json parsed = json::parse(jsonString, nullptr, /*allow_exceptions=*/false);
  if (parsed.is_discarded()) {
    if (error) *error = "not valid JSON";
    return std::nullopt;
  }
  return FromJsonObject(parsed, error);
}

// Two levels of failure: a body that is not an array, or an element that is not an object, rejects
// the whole feed, whereas a wrongly typed key only skips its own record.
FeedParse ParseIconAdFeed(std::string_view body) {
  FeedParse out;
  json parsed = json::parse(body, nullptr, /*allow_exceptions=*/false);
  if (parsed.is_discarded()) {
    out.error = "the feed is not valid JSON";
    return out;
  }
  if (!parsed.is_array()) {
    out.error = "the feed is not a JSON array";
    return out;
  }
  // A feed of 70 elements reads 64 and reports 6 as ignored. Those 6 are not examined, so a
  // non-object among them does not reject the feed.
  const std::size_t read = std::min(parsed.size(), kMaxFeedRecords);
  out.ignored = parsed.size() - read;
  for (std::size_t i = 0; i < read; ++i) {
    if (!parsed[i].is_object()) {
      out.error = "element " + std::to_string(i) + " of the feed is not a JSON object";
      // Earlier elements may already have been stored; clearing them means a rejected feed hands
      // out no partial list.
      out.records.clear();
      out.skipped.clear();
      return out;
    }
    std::string why;
    if (auto ad = IconAd::FromJsonObject(parsed[i], &why))
      out.records.push_back(std::move(*ad));
    else
      out.skipped.push_back("record " + std::to_string(i) + ": " + why);
  }
  out.ok = true;
  return out;
}

std::string PercentEncode(std::string_view text) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  out.reserve(text.size());
  for (char ch : text) {
    // Bytes above 127 can be negative as char, which would give a negative index into kHex; as
    // unsigned they split into two digits from 0 to 15.
    auto c = static_cast<unsigned char>(ch);
    bool unreserved = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                      c == '-' || c == '.' || c == '_' || c == '~';
    if (unreserved) {
      out += static_cast<char>(c);
    } else {
      out += '%';
      // High four bits first: '&' is 0x26 and becomes "%26", so "a b&c" turns into "a%20b%26c".
      out += kHex[c >> 4];
      out += kHex[c & 15];
    }
  }
  return out;
}

// Only the bundle id is encoded; the host goes in as given. An '&' left bare in the id would start
// a second query parameter.
std::string IconAd::StoreAddress(std::string_view store_host, std::string_view bundle_id) {
  return "https://" + std::string(store_host) +
         "/store/apps/details?id=" + PercentEncode(bundle_id);
}
