// Feeds arbitrary bodies to the feed reader and checks what reaches the rest of the game: every
// listed record maps back from its own element, the store address is a plain https address whose
// query decodes to the bundle id, and outside text shown in the log is printable ASCII.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

#include "fuzz/fuzz_target.hpp"
#include "game/crosspromo/IconAd.hpp"
#include "platform/engine/net/network.hpp"

namespace {

using cafe_fuzz::check;

// The cast matters where char is signed: a byte such as 0xC3 would otherwise compare as negative.
// The range kept is 0x20 to 0x7e, so a newline, a tab and DEL all fail, and empty text passes.
bool is_printable_ascii(std::string_view text) {
  for (char c : text)
    if (static_cast<unsigned char>(c) < 0x20 || static_cast<unsigned char>(c) >= 0x7f) return false;
  return true;
}

// Lower-case a to f gives -1 on purpose, so percent_decode() breaks on an escape such as %2f and
// accepts only %2F.
int hex_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Strict inverse of the escaping in the store address: a malformed escape aborts through check()
// instead of being copied through. For "%41" the digits give 4 * 16 + 1 = 65, which is "A"; a plus
// sign stays a plus sign.
std::string percent_decode(std::string_view text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '%') {
      out += text[i];
      continue;
    }
    // Must come before the two reads below. In "a%2" the percent sign is at index 1 and 1 + 2 is
    // not below the size 3, so the cut-off escape stops here.
    check(i + 2 < text.size(), "a percent sign is followed by two digits");
    int hi = hex_value(text[i + 1]), lo = hex_value(text[i + 2]);
    check(hi >= 0 && lo >= 0, "percent escapes use upper-case hex digits");
    out += static_cast<char>(hi * 16 + lo);
    // Steps over the two digits; the loop's own ++i then passes the last of them.
    i += 2;
  }
  return out;
}

// The printable() checks hold for every link, since outside text may be logged whatever it
// contains. The stricter rules apply only to links that fetchable() accepts; one it refuses may
// hold any bytes.
void check_link(const std::string& link) {
  std::string shown = engine::printable(link);
  check(is_printable_ascii(shown), "printable() output is printable ASCII");
  check(shown.size() >= 2 && shown.front() == '"', "printable() quotes");
  if (engine::Network::fetchable(link)) {
    check(is_printable_ascii(link), "a fetchable address is printable ASCII");
    check(link.find_first_of(" \"<>\\^`{|}") == std::string::npos,
          "a fetchable address holds no characters that need quoting");
  }
}

}  // namespace

int cafe_fuzz::feed_body(const std::uint8_t* data, std::size_t size) {
  std::string_view body(reinterpret_cast<const char*>(data), size);
  FeedParse feed = ParseIconAdFeed(body);
  if (!feed.ok) {
    // A refusal is all or nothing: no partial list may come with an error.
    check(feed.records.empty() && feed.skipped.empty(), "a refused feed lists nothing");
    check(!feed.error.empty(), "a refused feed says why");
  } else {
    // The body is an array of objects; each object is either listed or skipped, in order.
    auto array = nlohmann::json::parse(body);
    check(array.is_array(), "an accepted feed is an array");
    check(feed.records.size() <= kMaxFeedRecords, "at most the feed's bound of records");
    check(feed.records.size() + feed.skipped.size() + feed.ignored == array.size(),
          "every element is listed, skipped or ignored past the bound");
    // The sizes are unsigned, so the subtraction is made only when the array is longer than the
    // bound; a shorter one would wrap round to a huge count.
    check(feed.ignored == (array.size() > kMaxFeedRecords ? array.size() - kMaxFeedRecords : 0),
          "only elements past the bound are ignored");
    // Two cursors: position counts the elements of the array, next the listed records. An element
    // that does not map moves only position, so with elements good, bad, good the third is
    // compared with records[1].
    std::size_t next = 0, position = 0;
    for (const auto& element : array) {
      if (position++ >= kMaxFeedRecords) break;
      auto mapped = IconAd::FromJsonObject(element);
      if (!mapped) continue;
      // Guards the index below: more mapped elements than listed records would read past the end.
      check(next < feed.records.size(), "listed records follow the feed");
      const IconAd& ad = feed.records[next++];
      check(ad.id == mapped->id && ad.bundle_id == mapped->bundle_id &&
                ad.image_link == mapped->image_link && ad.hit_link == mapped->hit_link &&
                ad.active == mapped->active,
            "records keep feed order");
      check(!ad.ready && !ad.spriteRunTime && !ad.myTexture, "a listed record is not ready");
      // The element's own text maps to the same record.
      auto again = IconAd::CreateIconFromJSON(element.dump());
      check(again && again->id == ad.id && again->bundle_id == ad.bundle_id,
            "an element's text maps like the element");

      const std::string prefix = "https://store.example.test/store/apps/details?id=";
      std::string address = IconAd::StoreAddress("store.example.test", ad.bundle_id);
      check(address.compare(0, prefix.size(), prefix) == 0, "the store address keeps its form");
      // The prefix check above has already aborted on a shorter address, so substr() cannot throw
      // here.
      std::string query = address.substr(prefix.size());
      check(query.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"
                                    "0123456789-._~%") == std::string::npos,
            "the query value holds only unreserved characters and escapes");
      check(percent_decode(query) == ad.bundle_id, "the query value decodes to the bundle id");
      check_link(ad.image_link);
      check_link(ad.hit_link);
    }
    // The loop proved that each mapped element has its record; equality here proves that no record
    // is left over without an element.
    check(next == feed.records.size(), "no record is listed twice");
  }
  // Any text at all may arrive as one record's text.
  std::string why;
  // Runs whether or not the body was accepted as a feed, so text that is no array still reaches
  // the single-record reader.
  if (!IconAd::CreateIconFromJSON(body, &why)) check(!why.empty(), "a refused record says why");
  check(is_printable_ascii(engine::printable(body)), "printable() output is printable ASCII");
  return 0;
}

CAFE_FUZZ_ENTRY(cafe_fuzz::feed_body)
