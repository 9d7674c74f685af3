// Feeds arbitrary bytes to the replay file's reader: a file is refused with a message or read
// whole, and a file it reads walks record by record without a fault, numbering no more frames
// than its end says and holding every name, text and address within the format's bounds.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz/fuzz_target.hpp"
#include "platform/engine/core/replay_format.hpp"

namespace cafe_fuzz {

int replay_file(const std::uint8_t* data, std::size_t size) {
  namespace replay = engine::replay;
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  std::string problem;
  const auto file = replay::parse(bytes, problem);
  if (!file) {
    check(!problem.empty(), "a refused file says why");
    return 0;
  }
  check(file->header.is_object(), "an accepted header is an object");
  replay::RecordReader reader(*file);
  replay::Record r;
  std::uint64_t records = 0;
  while (reader.next(r)) {
    ++records;
    check(r.frame <= file->frames, "no record lies past the frames the end counts");
    check(r.name.size() <= replay::kMaxNameBytes, "names within their bound");
    check(r.text.size() <= replay::kMaxTextBytes, "texts within their bound");
    check(r.address.size() <= replay::kMaxAddressDepth, "addresses within their bound");
    check(
        r.values.size() == (r.tag == replay::Tag::Control ? replay::control_values(r.control) : 0),
        "a control carries its values");
  }
  check(reader.problem().empty(), "an accepted file walks without a fault");
  check(records == file->records, "the walk meets every record parse() counted");
  return 0;
}

}  // namespace cafe_fuzz

CAFE_FUZZ_ENTRY(cafe_fuzz::replay_file)
