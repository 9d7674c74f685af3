#include "platform/engine/components/animation.hpp"

#include <algorithm>
#include <cmath>
#include <glm/gtc/quaternion.hpp>

#include "platform/engine/core/engine.hpp"

namespace engine {
namespace {
// The animations of the running engine that are playing; the engine ticks them every frame.
struct PlayingAnimations {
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
      .field("poseChild", &AnimationClip::poseChild);
}

void Animation::pose_at(const AnimationClip& c, float time) {
  if (c.poses.empty()) return;
  auto after =
      std::find_if(c.poses.begin(), c.poses.end(), [&](const PoseKey& k) { return k.time > time; });
  const PoseKey& b = after == c.poses.end() ? c.poses.back() : *after;
  const PoseKey& a = after == c.poses.begin() ? b : *(after - 1);
  float span = b.time - a.time;
  float share = span > 0.0f ? std::clamp((time - a.time) / span, 0.0f, 1.0f) : 1.0f;
  SceneObject* posed = &object();
  if (!c.poseChild.empty()) {
    auto& kids = object().children();
    auto it = std::find_if(kids.begin(), kids.end(),
                           [&](SceneObject* k) { return k->name() == c.poseChild; });
    if (it == kids.end()) return;
    posed = *it;
  }
  Transform& t = posed->transform();
  t.set_local_position(glm::mix(a.position, b.position, share));
  t.set_local_rotation(
      glm::slerp(quat_from_euler_degrees(a.euler), quat_from_euler_degrees(b.euler), share));
}

const std::string& Animation::playing_clip() const {
  static const std::string none;
  return playing_ ? playing_->name : none;
}

bool Animation::Play(const std::string& name) {
  auto it = std::find_if(clips.begin(), clips.end(),
                         [&](const AnimationClip& c) { return c.name == name; });
  if (it == clips.end()) return false;
  if (!playing_) playing_animations().push_back(this);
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
  if (Engine::current_or_null()) Stop();
}

void Animation::on_enable() {
  if (playAutomatically && !clip.empty() && !playing_) Play(clip);
}
void Animation::on_disable() {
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
      if (playing_ != clip_now) return;  // the event played another clip or stopped this one
    }
  }
  if (to >= clip_now->length) {
    if (clip_now->loop)
      time_ = clip_now->length > 0.0f ? std::fmod(to, clip_now->length) : 0.0f;
    else
      Stop();
  }
}

void Animation::tick_all(float scaled_dt, float real_dt) {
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
    std::string name = arg_as_string(arg);
    a.Play(name.empty() ? a.clip : name);
  });
  t.op("Stop", &Animation::Stop);
}

void ParticleSystem::Play() {
  started_at_ = Engine::current().time();
  stopped_ = false;
  ++plays_;
}
void ParticleSystem::Stop() {
  stopped_ = true;
}
bool ParticleSystem::isPlaying() const {
  if (stopped_ || started_at_ < 0.0) return false;
  return loop || Engine::current().time() < started_at_ + duration;
}
void ParticleSystem::on_enable() {
  if (playOnAwake) Play();
}
void ParticleSystem::describe(TypeBuilder<ParticleSystem>& t) {
  t.field("duration", &ParticleSystem::duration)
      .field("loop", &ParticleSystem::loop)
      .field("playOnAwake", &ParticleSystem::playOnAwake);
  t.op("Play", &ParticleSystem::Play);
}

}  // namespace engine
