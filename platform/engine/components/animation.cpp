/*
 * Plays clips on scene objects and simulates particles. Starting a clip puts its Animation on a
 * list kept with the running engine; tick_all walks that list, and advance poses the object, fires
 * due events and then wraps or ends the clip. Stopping, disabling or destroying an Animation takes
 * it off the list. Particle systems need no list: they advance from on_frame, and Play and Stop
 * decide only whether new particles are born.
 */
#include "platform/engine/components/animation.hpp"

#include <algorithm>
#include <cmath>
#include <functional>
#include <sstream>

#include "platform/engine/core/engine.hpp"
#include "platform/engine/core/runtime.hpp"

namespace engine {
namespace {
// The animations of the running engine that are playing; the engine ticks them every frame.
struct PlayingAnimations {
  // The pointers do not own their animations, so each one has to leave the list before it is
  // freed.
  std::vector<Animation*> list;
};
std::vector<Animation*>& playing_animations() {
  return Engine::current().run_state<PlayingAnimations>().list;
}
}  // namespace

void ClipEvent::describe(StructBuilder<ClipEvent>& s) {
  s.field("time", &ClipEvent::time).field("calls", &ClipEvent::calls);
}

void PoseKey::describe(StructBuilder<PoseKey>& s) {
  s.field("time", &PoseKey::time)
      .field("position", &PoseKey::position)
      .field("euler", &PoseKey::euler);
}

void AnimationClip::describe(StructBuilder<AnimationClip>& s) {
  s.field("name", &AnimationClip::name)
      .field("length", &AnimationClip::length)
      .field("loop", &AnimationClip::loop)
      .field("events", &AnimationClip::events)
      .field("poses", &AnimationClip::poses)
      .field("poseChild", &AnimationClip::poseChild)
      .field("relative", &AnimationClip::relative);
}

namespace {
// An empty name means the owner itself. Otherwise only direct children are searched, the first
// match wins, and null means there is none.
SceneObject* posed_object(SceneObject& owner, const std::string& child) {
  if (child.empty()) return &owner;
  auto& kids = owner.children();
  auto it =
      std::find_if(kids.begin(), kids.end(), [&](SceneObject* k) { return k->name() == child; });
  return it == kids.end() ? nullptr : *it;
}
}  // namespace

// The first capture for a child name is kept for good; taking it again after a clip has moved the
// object would make the offsets pile up. The returned reference lasts only until another rest pose
// is added.
const Animation::RestPose& Animation::rest_of(const std::string& child, SceneObject& posed) {
  auto it = std::find_if(rests_.begin(), rests_.end(),
                         [&](const RestPose& r) { return r.child == child; });
  if (it != rests_.end()) return *it;
  // A child that came after the animation was created rests where it is when first posed.
  const Transform& t = posed.transform();
  return rests_.emplace_back(RestPose{child, t.local_position(), t.local_rotation()});
}

void Animation::on_create() {
  // Rest poses are taken before a clip can move anything. Clips that pose the same child share one
  // entry, so opening and closing measure from the same place.
  for (const AnimationClip& c : clips)
    if (c.relative)
      if (SceneObject* posed = posed_object(object(), c.poseChild)) rest_of(c.poseChild, *posed);
}

std::vector<std::string> Animation::clip_problems() const {
  std::vector<std::string> problems;
  for (std::size_t i = 0; i < clips.size(); ++i) {
    const AnimationClip& c = clips[i];
    const std::string where = "clips[" + std::to_string(i) + "] '" + c.name + "': ";
    for (std::size_t k = 1; k < c.poses.size(); ++k)
      if (c.poses[k].time < c.poses[k - 1].time) {
        std::ostringstream at;
        at << c.poses[k].time;
        problems.push_back(where + "poses[" + std::to_string(k) + "] at " + at.str() +
                           " s comes before the pose above it: poses go in time order");
        // One report per clip is enough: times 0, 0.5, 0.2 name poses[2] and the search ends.
        // Equal neighbouring times are accepted.
        break;
      }
    if (c.relative && c.poses.empty())
      problems.push_back(where +
                         "\"relative\" says how the poses are read, and the clip has no poses");
    if (!posed_object(object(), c.poseChild))
      problems.push_back(where + "poseChild '" + c.poseChild + "' is no child of '" +
                         object().name() + "'");
  }
  return problems;
}

void Animation::pose_at(const AnimationClip& c, float time) {
  if (c.poses.empty()) return;
  // Finds the first key later than the time, which relies on the keys being in time order. With
  // keys at 0, 0.4 and 1.0, time 0.7 blends the last two with a share of 0.5. Before the first key
  // or past the last, both ends are the same key and its pose is held.
  auto after =
      std::find_if(c.poses.begin(), c.poses.end(), [&](const PoseKey& k) { return k.time > time; });
  const PoseKey& b = after == c.poses.end() ? c.poses.back() : *after;
  const PoseKey& a = after == c.poses.begin() ? b : *(after - 1);
  float span = b.time - a.time;
  // A span of zero takes the key whole instead of dividing by it.
  float share = span > 0.0f ? std::clamp((time - a.time) / span, 0.0f, 1.0f) : 1.0f;
  SceneObject* posed = posed_object(object(), c.poseChild);
  if (!posed) return;
  glm::vec3 position = glm::mix(a.position, b.position, share);
  // Slerp takes the shorter way round, so a swing of more than 180 degrees needs keys in between.
  glm::quat rotation =
      glm::slerp(quat_from_euler_degrees(a.euler), quat_from_euler_degrees(b.euler), share);
  if (c.relative) {
    const RestPose& rest = rest_of(c.poseChild, *posed);
    // The offset is turned into the rest frame before it is added: a rest at (2, 0, 0) turned 90
    // degrees about y puts an offset of (1, 0, 0) at (2, 0, -1).
    position = rest.position + rest.rotation * position;
    rotation = rest.rotation * rotation;
  }
  Transform& t = posed->transform();
  t.set_local_position(position);
  t.set_local_rotation(rotation);
}

const std::string& Animation::playing_clip() const {
  static const std::string none;
  return playing_ ? playing_->name : none;
}

bool Animation::Play(const std::string& name) {
  auto it = std::find_if(clips.begin(), clips.end(),
                         [&](const AnimationClip& c) { return c.name == name; });
  // An unknown name leaves the clip that is already playing untouched.
  if (it == clips.end()) return false;
  // Added only when nothing was playing, so an animation stands in the list once however often
  // clips are switched.
  if (!playing_) playing_animations().push_back(this);
  // A fresh copy is made even for the same clip, so advance can tell a restart by comparing
  // pointers.
  playing_ = std::make_shared<const AnimationClip>(*it);
  time_ = 0.0f;
  return true;
}

void Animation::Stop() {
  if (!playing_) return;
  playing_ = nullptr;
  std::erase(playing_animations(), this);
}

Animation::~Animation() {
  // The list is reached through the current engine, so with none running there is nothing to
  // leave.
  if (Engine::current_or_null()) Stop();
}

void Animation::on_enable() {
  if (playAutomatically && !clip.empty() && !playing_) Play(clip);
}
void Animation::on_disable() {
  // Disabling ends the clip rather than pausing it; enabling again starts the default clip from
  // its beginning if playAutomatically is set.
  Stop();
}
void Animation::on_destroy() {
  Stop();
}

void Animation::advance(float dt) {
  if (!playing_ || !is_active_and_enabled() || dt <= 0.0f) return;
  const std::shared_ptr<const AnimationClip> clip_now =
      playing_;  // kept whole while its events run
  float from = time_, to = time_ + dt;
  // Stored before the events run, because an event that calls Play resets time_ to 0 and that must
  // not be overwritten.
  time_ = to;
  // The pose first, so the clip's events see the object where the clip has put it.
  pose_at(*clip_now, clip_now->loop && clip_now->length > 0.0f ? std::fmod(to, clip_now->length)
                                                               : std::min(to, clip_now->length));
  // Events whose time falls in (from, to]; an event at 0 fires on the first advance.
  for (const auto& ev : clip_now->events) {
    bool due = (ev.time > from || (from == 0.0f && ev.time == 0.0f)) && ev.time <= to;
    if (due) {
      for (const auto& call : ev.calls)
        Engine::current().guarded("clip event", this, [&] { call.invoke(); });
      // Tested after all calls of one event, so those still run together. Returning here also
      // keeps the end-of-clip step below from acting on the newly started clip.
      if (playing_ != clip_now) return;  // the event played another clip or stopped this one
    }
  }
  // A loop carries the overshoot on: with length 1, reaching 1.1 continues at 0.1. A clip that
  // does not loop was posed at its length above, so the object keeps that pose after Stop.
  if (to >= clip_now->length) {
    if (clip_now->loop)
      time_ = clip_now->length > 0.0f ? std::fmod(to, clip_now->length) : 0.0f;
    else
      Stop();
  }
}

void Animation::tick_all(float scaled_dt, float real_dt) {
  // Works on a copy and looks each pointer up in the live list before using it, so an animation
  // stopped or destroyed by an earlier event is never touched. One newly listed during the pass
  // waits for the next tick.
  auto list = playing_animations();  // events may start or stop clips
  for (auto* a : list)
    if (std::find(playing_animations().begin(), playing_animations().end(), a) !=
        playing_animations().end())
      a->advance(a->unscaledTime ? real_dt : scaled_dt);
}

void Animation::describe(TypeBuilder<Animation>& t) {
  t.field("clips", &Animation::clips)
      .field("clip", &Animation::clip)
      .field("playAutomatically", &Animation::playAutomatically)
      .field("unscaledTime", &Animation::unscaledTime);
  t.op("Play", ArgKind::String, [](Animation& a, const OpArg& arg) {
    // An empty argument plays the default clip.
    std::string name = arg_as_string(arg);
    a.Play(name.empty() ? a.clip : name);
  });
  t.op("Stop", &Animation::Stop);
}

void ParticleSystem::Play() {
  // Playing again restarts the duration and leaves live particles alone.
  started_at_ = Engine::current().time();
  stopped_ = false;
  ++plays_;
}
void ParticleSystem::Stop() {
  stopped_ = true;
}
bool ParticleSystem::isPlaying() const {
  if (stopped_ || started_at_ < 0.0) return false;
  // A cue without loop ends by the clock alone: started at 10 with a duration of 1.5, it reads as
  // finished from 11.5 on.
  return loop || Engine::current().time() < started_at_ + duration;
}
// The lowest bit of the sequence is forced on because xorshift can never leave 0.
void ParticleSystem::on_enable() {
  // Each system its own sequence, the same every run: two fires side by side do not flicker
  // in step.
  sequence_ = static_cast<std::uint32_t>(std::hash<std::string>{}(object().name())) | 1u;
  particles_.clear();  // what was in the air when it was switched off is gone
  owed_ = 0.0f;
  if (playOnAwake) Play();
}
void ParticleSystem::on_frame() {
  advance(Time::delta_time());
}

float ParticleSystem::next_unit() {
  // xorshift32: cheap, and private to this system.
  sequence_ ^= sequence_ << 13;
  sequence_ ^= sequence_ >> 17;
  sequence_ ^= sequence_ << 5;
  // Keeps the top 24 bits, which a float holds exactly, so dividing by 2^24 stays below 1.
  return static_cast<float>(sequence_ >> 8) / 16777216.0f;
}

void ParticleSystem::advance(float dt) {
  if (dt <= 0.0f) return;
  // Live particles age and move before new ones are born, so a newborn is not advanced twice in
  // its first frame.
  for (auto& p : particles_) {
    p.age += dt;
    p.velocity += acceleration * dt;
    p.position += p.velocity * dt;
  }
  std::erase_if(particles_, [](const Particle& p) { return p.age >= p.life; });
  const float share = std::clamp(strength, 0.0f, 1.0f);
  if (rate <= 0.0f || share <= 0.0f || !isPlaying()) {
    // Dropping the debt keeps a paused system from releasing a burst when it resumes.
    owed_ = 0.0f;
    return;
  }
  // Fractions carry over between frames: rate 20 at strength 0.5 and 0.016 s adds 0.16, so the
  // seventh frame bears one particle and keeps 0.12.
  owed_ += rate * share * dt;
  const Transform& t = transform();
  const glm::mat4 to_world = t.local_to_world();
  const glm::vec3 world_velocity = glm::mat3(to_world) * velocity;
  const std::size_t cap = static_cast<std::size_t>(std::max(maxParticles, 0));
  for (; owed_ >= 1.0f; owed_ -= 1.0f) {
    if (particles_.size() >= cap) {
      // At the cap, births are dropped, not postponed.
      owed_ = 0.0f;
      break;
    }
    Particle p;
    const glm::vec3 at((next_unit() - 0.5f) * area.x, (next_unit() - 0.5f) * area.y,
                       (next_unit() - 0.5f) * area.z);
    // Stored in world space, so particles already in the air stay behind when the object moves.
    p.position = glm::vec3(to_world * glm::vec4(at, 1.0f));
    const glm::vec3 jitter(next_unit() - 0.5f, next_unit() - 0.5f, next_unit() - 0.5f);
    p.velocity = world_velocity + jitter * 2.0f * spread;
    // Lives vary from 0.75 to 1.25 times the lifetime: 2 s gives 1.5 to 2.5. The floor of 0.01
    // keeps life above zero for the divisions in size_of and color_of.
    p.life = std::max(lifetime, 0.01f) * (0.75f + 0.5f * next_unit());
    p.spin = next_unit();
    // Born part-way through the frame: spread over it, not in one clump.
    const float early = next_unit() * dt;
    p.age = early;
    p.velocity += acceleration * early;
    p.position += p.velocity * early;
    particles_.push_back(p);
  }
}

float ParticleSystem::size_of(const Particle& p) const {
  const float k = std::clamp(p.age / p.life, 0.0f, 1.0f);
  const float share = std::clamp(strength, 0.0f, 1.0f);
  // Strength scales the size between 40 and 100 percent: at 0.5 a particle is drawn at 0.7 of its
  // size for that age.
  return (startSize + (endSize - startSize) * k) * (0.4f + 0.6f * share);
}

Color ParticleSystem::color_of(const Particle& p) const {
  const float k = std::clamp(p.age / p.life, 0.0f, 1.0f);
  auto mix = [k](float a, float b) { return a + (b - a) * k; };
  return {mix(startColor.r, endColor.r), mix(startColor.g, endColor.g),
          mix(startColor.b, endColor.b), mix(startColor.a, endColor.a)};
}

void ParticleSystem::describe(TypeBuilder<ParticleSystem>& t) {
  t.field("duration", &ParticleSystem::duration)
      .field("loop", &ParticleSystem::loop)
      .field("playOnAwake", &ParticleSystem::playOnAwake)
      .field("rate", &ParticleSystem::rate)
      .field("lifetime", &ParticleSystem::lifetime)
      .field("velocity", &ParticleSystem::velocity)
      .field("spread", &ParticleSystem::spread)
      .field("acceleration", &ParticleSystem::acceleration)
      .field("area", &ParticleSystem::area)
      .field("startSize", &ParticleSystem::startSize)
      .field("endSize", &ParticleSystem::endSize)
      .field("startColor", &ParticleSystem::startColor)
      .field("endColor", &ParticleSystem::endColor)
      .field("blend", &ParticleSystem::blend, {"Alpha", "Additive"})
      .field("glow", &ParticleSystem::glow)
      .field("maxParticles", &ParticleSystem::maxParticles)
      .field("strength", &ParticleSystem::strength);
  t.op("Play", &ParticleSystem::Play);
}

}  // namespace engine
