#pragma once
// The replay file: what the frame loop consumed, in the order it consumed it, so that a run can be
// played again exactly (docs/replays.md describes the layout byte by byte).
//
//   "CAFERPLY" | u16 version | varint n | n bytes of header JSON | records... | End | u64 check
//
// Records are a tag byte and the tag's fields; whole numbers are LEB128 varints, texts are a
// varint length and the bytes. The check is FNV-1a 64 over every byte before it, so a changed
// byte anywhere refuses the file before anything plays.
//
// Reading treats the file as hostile: every count and length is checked against the bytes left
// and against the limits below before anything is allocated, and parse() either returns the whole
// file or a message, never half of one.
#include <array>
#include <cstdint>
#include <cstring>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace engine::replay {

// The bits of `from` as a `To` of the same size. std::bit_cast is missing from the web
// toolchain's C++ library; a copy is what it does.
template <typename To, typename From>
To same_bits(const From& from) {
  static_assert(sizeof(To) == sizeof(From), "the same number of bytes");
  To to;
  std::memcpy(&to, &from, sizeof to);
  return to;
}

inline constexpr std::string_view kMagic = "CAFERPLY";
inline constexpr std::uint16_t kVersion = 1;

// Bounds on what a file may hold.
inline constexpr std::size_t kMaxFileBytes = std::size_t{64} << 20;
inline constexpr std::size_t kMaxHeaderBytes = std::size_t{1} << 20;
inline constexpr std::size_t kMaxNameBytes = 256;    // an axis or key name
inline constexpr std::size_t kMaxNames = 256;        // distinct axis and key names
inline constexpr std::size_t kMaxAddressDepth = 64;  // an object's path from its root
inline constexpr std::size_t kMaxTextBytes = std::size_t{1} << 20;   // a body, a request
inline constexpr std::uint64_t kMaxRepeat = std::uint64_t{1} << 32;  // frames in one run
inline constexpr std::uint64_t kMaxFrames = std::uint64_t{1} << 32;  // frames in one file

enum class Tag : std::uint8_t {
  FrameRaw = 1,     // f64: a frame of that many real seconds
  FrameMicros = 2,  // varint: a frame of that many whole microseconds
  FrameRepeat = 3,  // varint n: n more frames of the previous frame's time step
  Name = 4,         // text: the next axis or key name (numbered from 0 in order of appearance)
  Axis = 5,         // varint name, value: an input axis set to a value
  Key = 6,          // varint name, u8: a key held (1) or let go (0)
  Control = 7,      // u8 Control, address, values: a control of the scene touched
  Service = 8,      // u8 Service, text: a platform service told something
  NetAnswer = 9,    // a transfer's answer (see NetAnswer)
  Request = 10,     // text: an automation request that changed the run (a tool's, not a player's)
  Checkpoint = 11,  // varint frame, kDigestParts x u32: the state after that frame
  End = 12,         // varint frames, u64 trace digest, varint trace events, u8 n, n x state
};

// What a player did to a control of the scene, as the engine saw it.
enum class Control : std::uint8_t {
  Click = 0,          // a Button clicked
  SliderValue = 1,    // a Slider set: 1 value
  ButtonPress = 2,    // a TouchAxisButton pressed
  ButtonRelease = 3,  // a TouchAxisButton let go
  StickHold = 4,      // a TouchStick held: offset x, y, size x, y
  StickRelease = 5,   // a TouchStick let go
};
inline constexpr std::uint8_t kControlCount = 6;
std::size_t control_values(Control c);  // how many floats the control carries

// What the platform's services were told from outside a frame.
enum class Service : std::uint8_t {
  Reachability = 0,  // "none" | "carrier" | "lan"
  AdBehaviour = 1,   // the simulated ad network's behaviour as JSON
  AdOutcome = 2,     // "reward" | "close" | "fail": a waiting full-screen ad resolved
  RateRated = 3,     // the rate pop-up answered "Rate"
  RateLater = 4,     // the rate pop-up answered "Later"
  ScreenSize = 5,    // "WxH" in interface units
  RateDeclined = 6,  // the rate pop-up answered "No"
  Preference = 7,    // {"key":K,"value":V}: a frontend wrote the preference store
};
inline constexpr std::uint8_t kServiceCount = 8;

// The parts of the state a checkpoint digests, each on its own so a difference says where it is.
inline constexpr std::size_t kDigestParts = 6;
inline constexpr std::array<const char*, kDigestParts> kDigestPartNames = {
    "objects (names, tags, layers, active flags, children, components)",
    "transforms (local positions, rotations, scales)",
    "component fields",
    "preferences",
    "static members",
    "clocks and scene (frame, time, time scale, scene, reachability)"};
using StateDigest = std::array<std::uint32_t, kDigestParts>;

// A transfer's answer. `slot`: for an answer that arrived on its own (the interactive window),
// how many other queued callbacks of its frame ran before it; `clocked` answers are applied by
// the callback their transfer posted when it started, so they need no slot.
struct NetAnswer {
  std::uint64_t transfer = 0;  // the run's transfers handed to a transport, numbered from 1
  bool clocked = false;
  std::uint64_t slot = 0;
  bool network_error = false, http_error = false, picture_error = false, has_picture = false;
  std::uint32_t response_code = 0;
  std::string body;
  std::string error;
  std::uint32_t width = 0, height = 0;  // the picture's size; its pixels are not kept
};

// One record of a parsed file, with the frame it comes before (events) or after (answers,
// checkpoints): frames are numbered from 1 over the whole file.
struct Record {
  Tag tag = Tag::FrameRaw;
  std::uint64_t frame = 0;
  double dt = 0.0;           // frames
  std::uint64_t repeat = 1;  // frames: how many frames of dt
  std::string name;          // axis, key: the name itself
  float value = 0.0f;        // axis
  bool held = false;         // key
  Control control = Control::Click;
  std::vector<std::uint32_t> address;  // control: child indices from the roots
  std::vector<float> values;           // control
  Service service = Service::Reachability;
  std::string text;  // service, request
  NetAnswer answer;
  StateDigest digest{};
};

// A file that was read whole and found sound: its header and end, and its records to walk again
// with RecordReader (they are not held decoded, so a file's memory is its bytes).
struct File {
  std::uint16_t version = kVersion;
  nlohmann::json header;  // an object: content, seed, settings, prefs, ...
  std::string bytes;      // the whole file
  std::size_t records_at = 0;
  std::size_t records_end = 0;  // where the end record starts
  std::uint64_t frames = 0;
  std::uint64_t records = 0;
  std::uint64_t trace_digest = 0;
  std::uint64_t trace_events = 0;
  std::optional<StateDigest> end_state;  // the state after the last frame, when it was saved so
};

// Walks the records of a file parse() accepted, one at a time, numbering frames as parse() did.
class RecordReader {
 public:
  explicit RecordReader(const File& file);
  ~RecordReader();
  // The next record into `r`; false at the end (or, for a file parse() did not accept, at the first
  // fault: problem() says which).
  bool next(Record& r);
  const std::string& problem() const;

 private:
  struct State;
  std::unique_ptr<State> state_;
};

// The whole file, or nullopt with `problem` saying why it is refused.
std::optional<File> parse(std::string_view bytes, std::string& problem);

// ---- writing ----

std::uint64_t fnv1a(std::string_view bytes, std::uint64_t seed = 0xcbf29ce484222325ull);

// Appends records to a byte buffer.
class Writer {
 public:
  std::vector<std::uint8_t>& bytes() { return bytes_; }
  const std::vector<std::uint8_t>& bytes() const { return bytes_; }
  void tag(Tag t) { byte(static_cast<std::uint8_t>(t)); }
  void byte(std::uint8_t b) { bytes_.push_back(b); }
  void varint(std::uint64_t v);
  void f32(float v);  // 0, 1 and -1 in one byte, anything else in five
  void f64(double v);
  void u32(std::uint32_t v);
  void u64(std::uint64_t v);
  void text(std::string_view s);

 private:
  std::vector<std::uint8_t> bytes_;
};

// The file's first bytes: magic, version and header.
std::vector<std::uint8_t> file_start(const nlohmann::json& header);

}  // namespace engine::replay
