/*
 * Turns what reaches the engine from outside into tagged records appended to one byte buffer, and
 * builds a finished replay file from that buffer on request. The record writers share an order of
 * work: check the space left, write out the pending count of equal frames, then append their own
 * record, so the buffer keeps events in the order they happened. Frame records mark the passing of
 * time between inputs, and at intervals a digest of the engine's state goes in beside them.
 * ReplayNote uses a depth counter in the recorder to tell an outside input from its consequences.
 * Objects are stored as paths of child indices, which object_address makes and object_at_address
 * resolves.
 */
#include "platform/engine/core/replay_recorder.hpp"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <type_traits>

#include "platform/engine/core/engine.hpp"
#include "platform/engine/core/log.hpp"
#include "platform/engine/core/named_values.hpp"
#include "platform/engine/core/reflect.hpp"
#include "platform/engine/core/trace.hpp"
#include "platform/engine/persistence/prefs.hpp"

namespace engine {

using replay::Tag;

ReplayRecorder::ReplayRecorder(nlohmann::json header, Limits limits)
    : header_(std::move(header)), limits_(limits) {
  // Appending never reallocates during the first minutes of play.
  out_.bytes().reserve(std::size_t{256} << 10);
}

// Checked before a record is written, not after, so the last record may run past max_bytes but is
// complete. Once full_ is set it stays set: the warning appears once, and frames_ stops rising
// because frame_started returns early.
bool ReplayRecorder::room() {
  if (full_) return false;
  if (out_.bytes().size() < limits_.max_bytes) return true;
  full_ = true;
  Log::warning("the replay recorder is full (" + std::to_string(limits_.max_bytes) +
               " bytes); a saved replay ends at frame " + std::to_string(frames_));
  return false;
}

// A run of equal frames is held as a count until something else has to be written. With five equal
// frames and then a key press, the first frame has its own record, repeat_ is 4, and this writes
// "repeat 4" ahead of the key. Skipping it would move the input in front of frames that came
// before it.
void ReplayRecorder::flush_repeat() {
  if (repeat_ == 0) return;
  out_.tag(Tag::FrameRepeat);
  out_.varint(repeat_);
  repeat_ = 0;
}

// Numbers names by first use: the first is 0, the next 1. The Name record holds only the text, so
// a reader has to count these records in the same order. Names are cut before the lookup, so two
// that agree in their first kMaxNameBytes bytes share an index.
std::uint64_t ReplayRecorder::name_index(std::string_view name) {
  std::string key(name.substr(0, replay::kMaxNameBytes));
  if (auto it = names_.find(key); it != names_.end()) return it->second;
  const std::uint64_t index = names_.size();
  out_.tag(Tag::Name);
  out_.text(key);
  names_.emplace(std::move(key), index);
  return index;
}

void ReplayRecorder::axis(std::string_view name, float value) {
  if (!room() || names_.size() >= replay::kMaxNames) return;
  flush_repeat();
  // Fetched before the Axis tag is written, because a new name appends a record of its own, which
  // would otherwise land inside this one.
  const std::uint64_t index = name_index(name);
  out_.tag(Tag::Axis);
  out_.varint(index);
  out_.f32(value);
}

void ReplayRecorder::key(std::string_view name, bool held) {
  if (!room() || names_.size() >= replay::kMaxNames) return;
  flush_repeat();
  const std::uint64_t index = name_index(name);
  out_.tag(Tag::Key);
  out_.varint(index);
  out_.byte(held ? 1 : 0);
}

void ReplayRecorder::control(replay::Control action, const SceneObject& object,
                             const float* values) {
  Engine* e = Engine::current_or_null();
  if (!e || !room()) return;
  // The address is found and checked before any byte is written, so an object that can't be
  // addressed leaves no half-made record behind.
  const std::vector<std::uint32_t> address = object_address(*e, object);
  if (address.empty() || address.size() > replay::kMaxAddressDepth) return;
  flush_repeat();
  out_.tag(Tag::Control);
  out_.byte(static_cast<std::uint8_t>(action));
  out_.varint(address.size());
  for (std::uint32_t i : address) out_.varint(i);
  // The action alone decides how many floats follow, so values must hold at least that many and
  // may be null only for an action that takes none.
  for (std::size_t i = 0; i < replay::control_values(action); ++i) out_.f32(values[i]);
}

void ReplayRecorder::service(replay::Service what, std::string_view value) {
  if (!room()) return;
  flush_repeat();
  out_.tag(Tag::Service);
  out_.byte(static_cast<std::uint8_t>(what));
  out_.text(value.substr(0, replay::kMaxTextBytes));
}

void ReplayRecorder::request(std::string_view json_text) {
  // An over-long request is dropped whole, unlike a service's text, which is cut: JSON cut in the
  // middle would no longer parse.
  if (!room() || json_text.size() > replay::kMaxTextBytes) return;
  flush_repeat();
  out_.tag(Tag::Request);
  out_.text(json_text);
}

void ReplayRecorder::frame_started(double real_dt) {
  // Reset ahead of the space check, since net_answer counts its slots within the current frame
  // even when the recorder is full.
  callbacks_ = answers_ = 0;
  if (!room()) return;
  ++frames_;
  ++since_checkpoint_;
  const std::uint64_t bits = replay::same_bits<std::uint64_t>(real_dt);
  // Steps are compared as bit patterns, so a repeated step is exactly the same number. The first
  // frame must write its step in full, as dt_bits_ then holds only its starting value.
  if (bits == dt_bits_ && frames_ > 1) {
    ++repeat_;
    return;
  }
  // The held repeats belong to the previous step, so they go out before a new step is written.
  flush_repeat();
  dt_bits_ = bits;
  // The window's frames are whole microseconds (it rounds its clock so); others keep every bit.
  const double micros = std::round(real_dt * 1e6);
  // The division proves that nothing is lost. A step of 0.016667 rounds to 16667 and divides back
  // to the same double, so it is stored as an integer; 1.0/60 also rounds to 16667 but does not
  // come back, so it is stored raw. A NaN fails the comparisons and goes raw too.
  if (micros >= 0 && micros <= 1e7 && micros / 1e6 == real_dt) {
    out_.tag(Tag::FrameMicros);
    out_.varint(static_cast<std::uint64_t>(micros));
  } else {
    out_.tag(Tag::FrameRaw);
    out_.f64(real_dt);
  }
}

void ReplayRecorder::frame_ended(Engine& engine) {
  // The digest walks the whole scene, so it is taken only once in checkpoint_every frames: with
  // the default of 1200, after frames 1200, 2400 and so on.
  if (full_ || since_checkpoint_ < limits_.checkpoint_every) return;
  since_checkpoint_ = 0;
  if (!room()) return;
  flush_repeat();
  out_.tag(Tag::Checkpoint);
  out_.varint(frames_);
  for (std::uint32_t part : digest_state(engine)) out_.u32(part);
}

void ReplayRecorder::before_callback(std::size_t index) {
  callbacks_ = index;
}

// Takes the answer by value because it fills in the slot. If unclocked answers arrive at callbacks
// 1 and 3 of a frame, the first gets slot 1 and the second 3 - 1 = 2, as one earlier callback was
// itself an answer. The count rises before the size check, so an answer too long to record still
// shifts the later ones.
void ReplayRecorder::net_answer(replay::NetAnswer answer) {
  if (!answer.clocked) {
    // Its place among the callbacks a played-back run has, where no answer arrives on its own.
    answer.slot = callbacks_ - answers_;
    ++answers_;
  }
  if (!room() || answer.body.size() > replay::kMaxTextBytes) return;
  flush_repeat();
  out_.tag(Tag::NetAnswer);
  out_.varint(answer.transfer);
  // Five flags share a byte, clocked in the lowest bit. Shifts bind tighter than |, so a clocked
  // answer with an HTTP error gives 1 | 4 = 5.
  out_.byte(static_cast<std::uint8_t>(answer.clocked | answer.network_error << 1 |
                                      answer.http_error << 2 | answer.picture_error << 3 |
                                      answer.has_picture << 4));
  out_.varint(answer.slot);
  out_.varint(answer.response_code);
  out_.text(answer.body);
  out_.text(std::string_view(answer.error).substr(0, 4096));
  out_.varint(std::min<std::uint32_t>(answer.width, 4096));
  out_.varint(std::min<std::uint32_t>(answer.height, 4096));
}

// Adds no record; the running digest and count go into the end record. Each event is hashed with
// the previous digest as its seed, so the order of events matters as well as their content.
void ReplayRecorder::traced(const TraceEvent& event) {
  std::uint64_t h = replay::fnv1a(event.kind, trace_digest_);
  const std::uint64_t frame = event.frame;
  h = replay::fnv1a(std::string_view(reinterpret_cast<const char*>(&frame), sizeof frame), h);
  trace_digest_ = replay::fnv1a(event.data.dump(), h);
  ++trace_events_;
}

// Leaves the recorder untouched, so a replay can be saved in the middle of a run and recording
// carries on. That is why the pending repeat count goes into a separate writer instead of through
// flush_repeat, which would change out_ and repeat_.
std::vector<std::uint8_t> ReplayRecorder::file(const replay::StateDigest* state_now) const {
  nlohmann::json header = header_;
  header["frames"] = frames_;
  if (full_) header["full"] = true;
  std::vector<std::uint8_t> bytes = replay::file_start(header);
  bytes.insert(bytes.end(), out_.bytes().begin(), out_.bytes().end());
  replay::Writer end;
  if (repeat_ > 0) {
    end.tag(Tag::FrameRepeat);
    end.varint(repeat_);
  }
  end.tag(Tag::End);
  end.varint(frames_);
  end.u64(trace_digest_);
  end.varint(trace_events_);
  // Tells a reader whether digest parts follow, as they are optional.
  end.byte(state_now ? 1 : 0);
  if (state_now)
    for (std::uint32_t part : *state_now) end.u32(part);
  bytes.insert(bytes.end(), end.bytes().begin(), end.bytes().end());
  // Covers every byte before it, the header included, so it has to be computed last. It is
  // appended lowest byte first whatever the machine's byte order.
  const std::uint64_t check =
      replay::fnv1a(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
  for (int i = 0; i < 8; ++i) bytes.push_back(static_cast<std::uint8_t>(check >> (8 * i)));
  return bytes;
}

// ---------------------------------------------------------------------------------------

ReplayNote::ReplayNote() {
  Engine* e = Engine::current_or_null();
  recorder_ = e ? e->replay_recorder() : nullptr;
  if (!recorder_) return;
  // Read before the depth is raised, or no note would ever see zero. A click from outside finds
  // depth 0 and records; an axis set by its handler finds depth 1 and doesn't.
  records_ = !e->in_engine_step() && recorder_->depth() == 0;
  ++recorder_->depth();
}

ReplayNote::~ReplayNote() {
  // Undoes the increment even for a note that did not record, as the constructor raised the depth
  // for it too. The recorder must outlive the note.
  if (recorder_) --recorder_->depth();
}

// ---------------------------------------------------------------------------------------
// Addresses

std::vector<std::uint32_t> object_address(const Engine& engine, const SceneObject& object) {
  // Collected from the object upwards and reversed at the end. The third child of the second root
  // pushes 2, then 1, and returns {1, 2}. The result is empty when the object is not listed under
  // its parent or among the roots, and it holds only while the order of siblings stays the same.
  std::vector<std::uint32_t> path;
  const SceneObject* o = &object;
  for (; o->parent(); o = o->parent()) {
    const auto& siblings = o->parent()->children();
    auto it = std::find(siblings.begin(), siblings.end(), o);
    if (it == siblings.end()) return {};
    path.push_back(static_cast<std::uint32_t>(it - siblings.begin()));
  }
  const std::vector<SceneObject*> roots = engine.roots();
  auto it = std::find(roots.begin(), roots.end(), o);
  if (it == roots.end()) return {};
  path.push_back(static_cast<std::uint32_t>(it - roots.begin()));
  std::reverse(path.begin(), path.end());
  return path;
}

SceneObject* object_at_address(const Engine& engine, const std::vector<std::uint32_t>& address) {
  if (address.empty()) return nullptr;
  const std::vector<SceneObject*> roots = engine.roots();
  if (address[0] >= roots.size()) return nullptr;
  SceneObject* o = roots[address[0]];
  // Stops as soon as a step gives null, so a path that leads nowhere returns null.
  for (std::size_t i = 1; i < address.size() && o; ++i) o = o->child(address[i]);
  return o;
}

// ---------------------------------------------------------------------------------------
// The state's digest

namespace {

// Eight bytes a step: the digest walks every field of every object, so its speed is the
// recording's cost. Sizes are hashed as 64-bit numbers, so a 32-bit build (the web page) digests
// the same state to the same value.
struct StateHash {
  std::uint64_t h = 0x9e3779b97f4a7c15ull;
  // The chain through h is a rotate, an xor and an add; the multiply runs beside it. Weak against
  // a chosen collision, which a digest that only spots a run leaving its recording need not fear.
  void mix(std::uint64_t w) { h = (((h << 23) | (h >> 41)) ^ w) + w * 0x9e3779b97f4a7c15ull; }
  void bytes(const void* data, std::size_t n) {
    const auto* p = static_cast<const unsigned char*>(data);
    for (; n >= 8; p += 8, n -= 8) {
      std::uint64_t w;
      std::memcpy(&w, p, 8);
      mix(w);
    }
    if (n > 0) {
      std::uint64_t w = 0;
      std::memcpy(&w, p, n);
      // The tail has 1 to 7 bytes, so on a little-endian machine the top byte is free to hold its
      // length. That keeps a lone "a" apart from "a" followed by a zero byte.
      mix(w ^ (static_cast<std::uint64_t>(n) << 56));
    }
  }
  // Hashes the raw bytes, so a type with padding would bring in bytes that are not part of its
  // value.
  template <class T>
  void pod(const T& v) {
    static_assert(!std::is_same_v<T, std::size_t> || sizeof(std::size_t) == 8,
                  "sizes are hashed through size()");
    bytes(&v, sizeof v);
  }
  void size(std::size_t n) { mix(static_cast<std::uint64_t>(n)); }
  void text(std::string_view s) {
    // The length goes first so that neighbouring texts can't run together: "ab", "c" and "a", "bc"
    // hash differently.
    size(s.size());
    bytes(s.data(), s.size());
  }
  std::uint32_t folded() const {
    std::uint64_t x = h;
    x ^= x >> 33;
    x *= 0xff51afd7ed558ccdull;
    x ^= x >> 33;
    return static_cast<std::uint32_t>(x ^ (x >> 32));
  }
};

// The kind must match what `at` points to, because the casts are unchecked. Lists and structs
// recurse down to plain values.
void hash_field(StateHash& h, const FieldType& type, void* at) {
  switch (type.kind) {
    case FieldKind::Int:
    case FieldKind::Enum:
      return h.pod(*static_cast<int*>(at));
    case FieldKind::Float:
      return h.pod(*static_cast<float*>(at));
    case FieldKind::Bool:
      return h.pod(*static_cast<bool*>(at));
    case FieldKind::String:
      return h.text(*static_cast<std::string*>(at));
    case FieldKind::Color:
      return h.pod(*static_cast<Color*>(at));
    case FieldKind::Vec2:
      return h.pod(*static_cast<glm::vec2*>(at));
    case FieldKind::Vec3:
      return h.pod(*static_cast<glm::vec3*>(at));
    case FieldKind::Object: {
      const SceneObject* o = static_cast<ObjectRef*>(at)->get();
      // The id's index stands in for the pointer, since addresses change from run to run.
      return h.pod(o ? o->id().index : 0u);
    }
    case FieldKind::ComponentRef: {
      const Component* c = type.get_component(at);
      return h.pod(c ? c->object().id().index : 0u);
    }
    case FieldKind::Material:
    case FieldKind::Sprite:
      // Named assets; which one is set is what matters, so the pointer's being there counts.
      return h.pod(static_cast<std::shared_ptr<void>*>(at)->get() != nullptr);
    case FieldKind::Calls:
      return h.size(static_cast<BoundCalls*>(at)->size());
    case FieldKind::List: {
      const std::size_t n = type.size(at);
      h.size(n);
      for (std::size_t i = 0; i < n; ++i) hash_field(h, *type.element, type.at(at, i));
      return;
    }
    case FieldKind::Struct:
      for (const FieldInfo& m : type.members) hash_field(h, m.type, m.of(at));
      return;
  }
}

}  // namespace

// Keeps six separate hashes so that a mismatch points to the part of the state that differs.
// Objects are chained in the order the engine visits them, so a changed order changes the digest.
replay::StateDigest digest_state(Engine& engine) {
  StateHash objects, transforms, fields, prefs, statics, clocks;
  engine.for_each_object([&](SceneObject& o) {
    objects.text(o.name());
    objects.text(o.tag());
    objects.pod(o.layer());
    objects.pod(o.active_self());
    objects.size(o.children().size());
    const Transform& t = o.transform();
    transforms.pod(t.local_position());
    transforms.pod(t.local_rotation());
    transforms.pod(t.local_scale());
    for (const auto& c : o.components()) {
      objects.pod(c->enabled());
      const TypeInfo* type = c->type();
      // A component without type information adds only its enabled flag.
      if (!type) continue;
      objects.text(type->name);
      void* self = type->self(*c);
      for (const FieldInfo& f : type->fields) hash_field(fields, f.type, f.of(self));
    }
  });
  // The store's own order differs between a store read from disk and one written in play, so
  // each key counts on its own and the sum does not depend on the order.
  std::uint64_t sum = 0;
  engine.prefs().for_each([&sum](std::string_view key, int value) {
    StateHash one;
    one.text(key);
    one.pod(value);
    // Unsigned addition wraps around on overflow, so any number of keys can be summed.
    sum += one.h;
  });
  prefs.pod(sum);
  // The statics among the named values (those with a way back to an initial value); each counts
  // on its own, so the sum does not depend on the order the layers registered them in.
  std::uint64_t statics_sum = 0;
  for (const NamedValue& s : NamedValues::all()) {
    if (!s.reset) continue;
    StateHash one;
    one.text(s.name);
    one.text(s.read(engine));
    statics_sum += one.h;
  }
  statics.pod(statics_sum);
  clocks.pod(engine.frame());
  clocks.pod(engine.time());
  clocks.pod(engine.real_time());
  clocks.pod(engine.time_scale());
  clocks.text(engine.active_scene_name());
  clocks.pod(engine.reachability());
  // frame_ended and file write the parts in this order, so changing it changes the file's layout.
  return {objects.folded(), transforms.folded(), fields.folded(),
          prefs.folded(),   statics.folded(),    clocks.folded()};
}

}  // namespace engine
