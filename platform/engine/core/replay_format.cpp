/*
 * Encodes the basic values and opening bytes of a replay, and decodes whole files into checked
 * records. Writer and Reader mirror each other's layout, so a change to one needs the same change
 * in the other. parse() checks the envelope and header, then passes the records through a
 * Sequencer and returns the bytes with the offsets of the record range. RecordReader walks that
 * range again with the same Reader and Sequencer, which is why both passes number frames alike. A
 * failure sticks in Reader and later reads give zeros or empty strings, so several fields can be
 * read before failed() is tested.
 */
#include "platform/engine/core/replay_format.hpp"

#include <cmath>
#include <cstring>

#include "platform/engine/data/json_limits.hpp"

namespace engine::replay {

// The file stores no count of a control's floats: read_record() takes it from here. Changing a
// number therefore changes the layout of the records.
std::size_t control_values(Control c) {
  switch (c) {
    case Control::SliderValue:
      return 1;
    case Control::StickHold:
      return 4;
    default:
      return 0;
  }
}

// The xor comes before the multiplication, as FNV-1a requires. Passing an earlier result as `seed`
// continues the hash over a further piece of the same data. Bytes are taken as unsigned so that
// values from 0x80 up are not sign-extended into the upper bits.
std::uint64_t fnv1a(std::string_view bytes, std::uint64_t seed) {
  std::uint64_t h = seed;
  for (unsigned char c : bytes) {
    h ^= c;
    h *= 0x100000001b3ull;
  }
  return h;
}

// ---- writing ----

void Writer::varint(std::uint64_t v) {
  // Seven bits go out at a time, lowest first, with the top bit set while more follow: 300 becomes
  // 0xAC 0x02. Zero still writes one byte.
  while (v >= 0x80) {
    bytes_.push_back(static_cast<std::uint8_t>(v | 0x80));
    v >>= 7;
  }
  bytes_.push_back(static_cast<std::uint8_t>(v));
}

void Writer::u32(std::uint32_t v) {
  // Shifting puts the low byte first on any host: 0x12345678 is written as 78 56 34 12.
  for (int i = 0; i < 4; ++i) bytes_.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}

void Writer::u64(std::uint64_t v) {
  for (int i = 0; i < 8; ++i) bytes_.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}

void Writer::f32(float v) {
  // Most axis values are at rest or fully held.
  if (same_bits<std::uint32_t>(v) == 0) return byte(0);
  if (v == 1.0f) return byte(1);
  if (v == -1.0f) return byte(2);
  byte(3);
  u32(same_bits<std::uint32_t>(v));
}

void Writer::f64(double v) {
  u64(same_bits<std::uint64_t>(v));
}

void Writer::text(std::string_view s) {
  varint(s.size());
  bytes_.insert(bytes_.end(), s.begin(), s.end());
}

// The version goes low byte first, so version 1 is the bytes 1 and 0. The records, the end record
// and the check are for the caller to append. dump() throws if a string in the header is not valid
// UTF-8.
std::vector<std::uint8_t> file_start(const nlohmann::json& header) {
  Writer w;
  w.bytes().assign(kMagic.begin(), kMagic.end());
  w.byte(static_cast<std::uint8_t>(kVersion & 0xff));
  w.byte(static_cast<std::uint8_t>(kVersion >> 8));
  w.text(header.dump());
  return std::move(w.bytes());
}

// ---- reading ----

namespace reading {

// Reads from a byte range; the first failure sticks and says where it happened.
class Reader {
 public:
  explicit Reader(std::string_view bytes) : bytes_(bytes) {}
  bool failed() const { return !problem_.empty(); }
  const std::string& problem() const { return problem_; }
  std::size_t offset() const { return at_; }
  std::size_t left() const { return bytes_.size() - at_; }
  // Returns false so that a caller can report and leave in one statement. Later faults are mostly
  // consequences of the first, so they do not replace its message.
  bool fail(const std::string& why) {
    if (problem_.empty()) problem_ = why + " at byte " + std::to_string(at_);
    return false;
  }

  std::uint8_t byte() {
    if (failed()) return 0;
    if (left() < 1) return fail("the file ends inside a record"), 0;
    return static_cast<std::uint8_t>(bytes_[at_++]);
  }
  std::uint64_t varint() {
    std::uint64_t v = 0;
    for (int shift = 0; shift < 64; shift += 7) {
      const std::uint8_t b = byte();
      if (failed()) return 0;
      // The tenth byte lands at shift 63, where only one bit of the 64 is left. Anything above 1
      // would lose bits or claim an eleventh byte.
      if (shift == 63 && b > 1) return fail("a number is too large"), 0;
      v |= static_cast<std::uint64_t>(b & 0x7f) << shift;
      if (!(b & 0x80)) return v;
    }
    return fail("a number is too long"), 0;
  }
  // A whole number no larger than `limit`, named for the message.
  std::uint64_t bounded(std::uint64_t limit, const char* what) {
    // A number over the limit comes back as 0, never as itself, so a caller that goes on cannot
    // loop or allocate by it.
    const std::uint64_t v = varint();
    if (!failed() && v > limit)
      fail(std::string(what) + " is " + std::to_string(v) + ", more than " + std::to_string(limit));
    return failed() ? 0 : v;
  }
  std::uint32_t u32() {
    std::uint32_t v = 0;
    // No test is needed inside the loop: after a failure byte() gives 0 without moving on, and the
    // caller finds the fault through failed().
    for (int i = 0; i < 4; ++i) v |= static_cast<std::uint32_t>(byte()) << (8 * i);
    return v;
  }
  std::uint64_t u64() {
    std::uint64_t v = 0;
    for (int i = 0; i < 8; ++i) v |= static_cast<std::uint64_t>(byte()) << (8 * i);
    return v;
  }
  float f32() {
    switch (byte()) {
      case 0:
        return 0.0f;
      case 1:
        return 1.0f;
      case 2:
        return -1.0f;
      case 3: {
        const float v = same_bits<float>(u32());
        if (!std::isfinite(v)) fail("a value is not a finite number");
        return v;
      }
      default:
        fail("a value has an unknown form");
        return 0.0f;
    }
  }
  double f64() { return same_bits<double>(u64()); }
  std::string text(std::size_t limit, const char* what) {
    // The length is held against the limit and then against the bytes left before the string is
    // made, so a false length cannot cause a large allocation.
    const std::uint64_t n = bounded(limit, what);
    if (failed()) return {};
    if (n > left()) return fail(std::string(what) + " runs past the end of the file"), "";
    std::string s(bytes_.substr(at_, n));
    at_ += n;
    return s;
  }

 private:
  std::string_view bytes_;
  std::size_t at_ = 0;
  std::string problem_;
};

bool read_record(Reader& in, Tag tag, Record& r, std::vector<std::string>& names) {
  // Looks up a name by its number. Name records must come before their first use: with two names
  // read so far, 0 and 1 are valid and 2 is refused.
  auto name_at = [&](const char* what) {
    const std::uint64_t i = in.varint();
    if (!in.failed() && i >= names.size())
      in.fail(std::string(what) + " names name " + std::to_string(i) + " of " +
              std::to_string(names.size()));
    return in.failed() ? std::string() : names[i];
  };
  switch (tag) {
    case Tag::FrameRaw:
      r.dt = in.f64();
      // The finite test also stops NaN. The limit of 10 seconds matches the 10'000'000
      // microseconds allowed below.
      if (!in.failed() && !(std::isfinite(r.dt) && r.dt >= 0.0 && r.dt <= 10.0))
        return in.fail("a frame's time step is outside 0 to 10 seconds");
      return !in.failed();
    case Tag::FrameMicros:
      // The division gives seconds, as in FrameRaw: 16667 becomes 0.016667.
      r.dt =
          static_cast<double>(in.bounded(10'000'000, "a frame's time step in microseconds")) / 1e6;
      return !in.failed();
    case Tag::FrameRepeat:
      // Only the count is stored; r.dt stays 0.0 here, so whoever plays the record must keep the
      // time step of the frame before the run.
      r.repeat = in.bounded(kMaxRepeat, "a run of frames");
      if (!in.failed() && r.repeat == 0) return in.fail("a run of no frames");
      return !in.failed();
    case Tag::Name:
      // Tested before the text is read, so the table cannot pass its limit. A repeated name is not
      // merged: it takes a number of its own.
      if (names.size() >= kMaxNames) return in.fail("more than 256 input names");
      r.name = in.text(kMaxNameBytes, "an input name");
      if (!in.failed()) names.push_back(r.name);
      return !in.failed();
    case Tag::Axis:
      r.name = name_at("an axis");
      r.value = in.f32();
      return !in.failed();
    case Tag::Key: {
      r.name = name_at("a key");
      const std::uint8_t held = in.byte();
      if (!in.failed() && held > 1) return in.fail("a key is neither held nor let go");
      r.held = held == 1;
      return !in.failed();
    }
    case Tag::Control: {
      // The control must be known before its values, since it decides how many floats follow the
      // address. A StickHold at depth 2 reads two child indices and then four floats.
      const std::uint8_t c = in.byte();
      if (!in.failed() && c >= kControlCount) return in.fail("an unknown control action");
      r.control = static_cast<Control>(c);
      const std::uint64_t depth = in.bounded(kMaxAddressDepth, "an object's address");
      if (!in.failed() && depth == 0) return in.fail("an empty object address");
      // Both loops stop at the first failure, so a file that ends early does not fill the vectors
      // with zeros.
      for (std::uint64_t i = 0; i < depth && !in.failed(); ++i)
        r.address.push_back(static_cast<std::uint32_t>(in.bounded(UINT32_MAX, "a child index")));
      for (std::size_t i = 0; i < control_values(r.control) && !in.failed(); ++i)
        r.values.push_back(in.f32());
      return !in.failed();
    }
    case Tag::Service: {
      const std::uint8_t s = in.byte();
      if (!in.failed() && s >= kServiceCount) return in.fail("an unknown service");
      r.service = static_cast<Service>(s);
      r.text = in.text(kMaxTextBytes, "a service's value");
      return !in.failed();
    }
    case Tag::NetAnswer: {
      NetAnswer& a = r.answer;
      a.transfer = in.varint();
      const std::uint8_t flags = in.byte();
      // Five flags use bits 0 to 4, so 31 is the highest valid value.
      if (!in.failed() && flags >= 32) return in.fail("an answer has unknown flags");
      a.clocked = flags & 1;
      a.network_error = flags & 2;
      a.http_error = flags & 4;
      a.picture_error = flags & 8;
      a.has_picture = flags & 16;
      a.slot = in.bounded(UINT32_MAX, "an answer's place in its frame");
      a.response_code = static_cast<std::uint32_t>(in.bounded(999, "a response code"));
      a.body = in.text(kMaxTextBytes, "an answer's body");
      a.error = in.text(4096, "an answer's error");
      a.width = static_cast<std::uint32_t>(in.bounded(4096, "a picture's width"));
      a.height = static_cast<std::uint32_t>(in.bounded(4096, "a picture's height"));
      return !in.failed();
    }
    case Tag::Request:
      r.text = in.text(kMaxTextBytes, "a request");
      return !in.failed();
    case Tag::Checkpoint:
      r.frame = in.varint();
      for (auto& part : r.digest) part = in.u32();
      return !in.failed();
    case Tag::End:
      return true;  // read by parse()
  }
  return in.fail("an unknown record");
}

// Numbers frames and checks the order of records, the same way for parse() and RecordReader.
struct Sequencer {
  std::vector<std::string> names;
  // The number of the last frame counted so far, 0 before the first.
  std::uint64_t frame = 0;
  bool any_frame = false;

  // Reads one record (its tag already read); false with in's problem set on a fault.
  bool read(Reader& in, Tag tag, Record& r) {
    // read_record() appends to `address` and `values`, so a record reused by the caller must be
    // emptied first or it would keep the previous control's entries.
    r = Record{};
    r.tag = tag;
    if (!read_record(in, tag, r, names)) return false;
    switch (tag) {
      case Tag::FrameRaw:
      case Tag::FrameMicros:
        any_frame = true;
        r.frame = ++frame;
        break;
      case Tag::FrameRepeat:
        if (!any_frame) return in.fail("a run of frames comes before any frame");
        // The record carries the first frame of its run and the counter moves to the last: after
        // frame 3, a run of 5 gives r.frame 4 and leaves `frame` at 8.
        r.frame = frame + 1;
        frame += r.repeat;
        break;
      case Tag::Checkpoint:
        // A checkpoint stores its own frame number, which must agree with the count; a mismatch
        // means that records were lost or misplaced.
        if (r.frame != frame)
          return in.fail("a checkpoint names frame " + std::to_string(r.frame) + " after frame " +
                         std::to_string(frame));
        break;
      default:
        r.frame = frame;
        break;
    }
    // Checked after each record, so `frame` is at most 2^32 before a run adds at most 2^32 more,
    // and the 64-bit sum cannot wrap.
    if (frame > kMaxFrames) return in.fail("more than 2^32 frames");
    return true;
  }
};

}  // namespace reading

using reading::Reader;
using reading::Sequencer;

// `in` only views the records inside File::bytes, so the File must outlive the RecordReader and
// keep its bytes unchanged.
struct RecordReader::State {
  explicit State(std::string_view records) : in(records) {}
  Reader in;
  Sequencer sequence;
};

RecordReader::RecordReader(const File& file)
    : state_(std::make_unique<State>(
          std::string_view(file.bytes)
              .substr(file.records_at, file.records_end - file.records_at))) {}
RecordReader::~RecordReader() = default;

bool RecordReader::next(Record& r) {
  Reader& in = state_->in;
  // False means both a clean end and a fault; an empty problem() tells the end from the fault.
  // After a fault every further call returns false too.
  if (in.failed() || in.left() == 0) return false;
  const std::uint8_t t = in.byte();
  // End is refused here because the range stops before the end record, which only parse() decodes.
  if (t < static_cast<std::uint8_t>(Tag::FrameRaw) || t >= static_cast<std::uint8_t>(Tag::End))
    return in.fail("an unknown record " + std::to_string(t));
  return state_->sequence.read(in, static_cast<Tag>(t), r);
}

const std::string& RecordReader::problem() const {
  return state_->in.problem();
}

std::optional<File> parse(std::string_view bytes, std::string& problem) {
  auto refuse = [&](std::string why) -> std::optional<File> {
    problem = std::move(why);
    return std::nullopt;
  };
  if (bytes.size() > kMaxFileBytes)
    return refuse("the file is " + std::to_string(bytes.size()) + " bytes, more than a replay's " +
                  std::to_string(kMaxFileBytes));
  // Magic, version and check need 18 bytes. This test must come first: it keeps the subtraction of
  // 8 below from wrapping and makes the version bytes exist.
  if (bytes.size() < kMagic.size() + 2 + 8 || bytes.substr(0, kMagic.size()) != kMagic)
    return refuse("the file is not a replay (it does not start with " + std::string(kMagic) + ")");
  const std::string_view body = bytes.substr(0, bytes.size() - 8);
  std::uint64_t check = 0;
  for (int i = 0; i < 8; ++i)
    check |= static_cast<std::uint64_t>(static_cast<unsigned char>(bytes[body.size() + i]))
             << (8 * i);
  File file;
  file.version = static_cast<std::uint16_t>(static_cast<unsigned char>(bytes[8]) |
                                            static_cast<unsigned char>(bytes[9]) << 8);
  // Tested before the check, so a replay of another version is reported as such and not as
  // damaged.
  if (file.version != kVersion)
    return refuse("the replay is of version " + std::to_string(file.version) +
                  "; this build plays version " + std::to_string(kVersion));
  if (fnv1a(body) != check)
    return refuse("the file is damaged or cut short: its check does not match its bytes");

  const std::size_t start = kMagic.size() + 2;
  Reader in(body.substr(start));
  const std::string header_text = in.text(kMaxHeaderBytes, "the header");
  if (in.failed()) return refuse(in.problem());
  std::string json_problem;
  auto header = parse_bounded_json(header_text, json_problem);
  if (!header || !header->is_object()) return refuse("the header is not a JSON object");
  file.header = std::move(*header);
  // Reader counts from the header's length, so `start` turns its offset into one from the file's
  // first byte. A header of 200 bytes has a two-byte length, which gives 10 + 2 + 200 = 212.
  file.records_at = start + in.offset();

  // Every record is read once here, so playing the file later meets no fault.
  Sequencer sequence;
  Record r;
  while (true) {
    if (in.left() == 0) return refuse("the file has no end record: it was cut short");
    const std::size_t at = in.offset();
    const std::uint8_t t = in.byte();
    if (t < static_cast<std::uint8_t>(Tag::FrameRaw) || t > static_cast<std::uint8_t>(Tag::End))
      return refuse("an unknown record " + std::to_string(t) + " at byte " +
                    std::to_string(start + at));
    if (static_cast<Tag>(t) == Tag::End) {
      // Taken from the offset before the tag was read, so the range given to RecordReader excludes
      // the end record.
      file.records_end = start + at;
      file.frames = in.varint();
      file.trace_digest = in.u64();
      file.trace_events = in.varint();
      const std::uint8_t states = in.byte();
      if (!in.failed() && states > 1) return refuse("the end holds an unknown part");
      // One state follows when the count is 1; otherwise `end_state` stays empty, which tells a
      // missing state from one whose digests are zero.
      if (states == 1) {
        StateDigest d{};
        for (auto& part : d) part = in.u32();
        file.end_state = d;
      }
      if (in.failed()) return refuse(in.problem());
      // The stored total must equal the frames counted, with runs counted at full length.
      if (file.frames != sequence.frame)
        return refuse("the file says it holds " + std::to_string(file.frames) +
                      " frames but holds " + std::to_string(sequence.frame));
      break;
    }
    if (!sequence.read(in, static_cast<Tag>(t), r)) return refuse(in.problem());
    ++file.records;
  }
  // `in` covers the body without the eight check bytes, so whatever is left here lies between the
  // end record and the check.
  if (in.left() > 0) return refuse("bytes follow the end record");
  // Copied so that the File does not depend on the caller's buffer; the record offsets refer to
  // this copy.
  file.bytes = std::string(bytes);
  return file;
}

}  // namespace engine::replay
