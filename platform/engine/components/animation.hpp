#pragma once
// Clip animation and particle systems as the game drives them. A clip has a length and events at
// times that call operations bound in scene data; playing a clip by name says whether a clip of
// that name started. Clips run on scaled time, or on real time when marked so.
#include <cstdint>
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>
#include <memory>
#include <string>
#include <vector>

#include "platform/engine/core/object.hpp"
#include "platform/engine/core/reflect.hpp"

namespace engine {

struct ClipEvent {
  float time = 0.0f;
  BoundCalls calls;
  static void describe(StructBuilder<ClipEvent>& s);
};

// Where a clip holds its object at a moment: the object's local position and rotation (degrees,
// as in scene files). Between two keys the object moves in a straight line and turns evenly, so
// a door's leaf swings through a few keys along its arc, and its collider swings with it.
struct PoseKey {
  float time = 0.0f;
  glm::vec3 position{0.0f};
  glm::vec3 euler{0.0f};
  static void describe(StructBuilder<PoseKey>& s);
};

struct AnimationClip {
  std::string name;
  float length = 1.0f;
  bool loop = false;
  std::vector<ClipEvent> events;
  std::vector<PoseKey> poses;  // in time order; none leaves the object where it is
  std::string poseChild;       // the child the poses move (a cupboard's door); empty: the object
  // The poses are offsets from where the posed object was placed (its rest pose, taken when the
  // animation is created): a key's position is turned by the rest rotation and added to the rest
  // position, and its rotation turns on from the rest rotation. One swing then serves every door
  // wherever it stands, and opening and closing, cut short or not, always end on the same poses.
  // Otherwise the poses are the object's local position and rotation themselves.
  bool relative = false;
  static void describe(StructBuilder<AnimationClip>& s);
};

class Animation : public Component {
 public:
  static constexpr const char* kTypeName = "Animation";
  Animation() : Component(Steps::None) {}
  Animation(const Animation& o)
      : Component(o),
        clips(o.clips),
        clip(o.clip),
        playAutomatically(o.playAutomatically),
        unscaledTime(o.unscaledTime) {}
  // A component freed without its destroy step (one that was never created, on an object that
  // was never active) still leaves the list of playing clips.
  ~Animation() override;

  std::vector<AnimationClip> clips;
  std::string clip;               // the default clip
  bool playAutomatically = true;  // play the default clip each time the component is enabled
  // Runs on real time, as an interface animation on a frozen result screen must.
  bool unscaledTime = false;

  // Starts the clip from its beginning; false when there is no clip of that name.
  bool Play(const std::string& name);
  bool Play() { return Play(clip); }
  void Stop();
  bool isPlaying() const { return playing_ != nullptr; }
  const std::string& playing_clip() const;

  void on_create() override;
  void on_enable() override;
  void on_disable() override;
  void on_destroy() override;
  // What is wrong with the clips on this object (poses out of time order, a relative clip
  // without poses, a poseChild that is no child of it): "clips[1] 'Open': ...", for the scene
  // checks.
  std::vector<std::string> clip_problems() const;
  static void tick_all(float scaled_dt, float real_dt);
  static void describe(TypeBuilder<Animation>& t);

 private:
  void advance(float dt);
  void pose_at(const AnimationClip& clip, float time);
  // Where an object posed by a relative clip was placed: the object itself ("") or the child
  // of that name.
  struct RestPose {
    std::string child;
    glm::vec3 position{0.0f};
    glm::quat rotation{1.0f, 0.0f, 0.0f, 0.0f};
  };
  const RestPose& rest_of(const std::string& child, SceneObject& posed);
  std::vector<RestPose> rests_;  // runtime state: a copy takes its own when it is created
  // The playing clip is the animation's own copy, taken when it started: `clips` may be rewritten
  // at any time (by a scene write, or by the clip's own events) without freeing what plays.
  std::shared_ptr<const AnimationClip> playing_;
  float time_ = 0.0f;
};

// One live particle, in world space.
struct Particle {
  glm::vec3 position{0.0f}, velocity{0.0f};
  float age = 0.0f, life = 1.0f;  // seconds
  float spin = 0.0f;              // a per-particle value in [0, 1] the look may vary by
};

// Plays a cue for `duration` seconds (or in a loop) and, when `rate` is above 0, emits particles
// while it plays: born in the `area` box around the object at `rate` a second (times `strength`),
// moving off at `velocity` (in the object's own frame) plus up to `spread` metres a second in a
// random direction, accelerated by `acceleration` (world space: buoyancy up for flames and
// smoke), each living `lifetime` seconds while its size goes from `startSize` to `endSize` and
// its colour from `startColor` to `endColor`. `strength` (0..1) also scales the sizes: a fire
// sets it from the strength it has left, so its flames and smoke die away with it. Particles
// that are born keep living after a Stop. The window draws them as camera-facing sprites, added
// to what is behind them (`Additive`: flames, sparks) or laid over it (`Alpha`: smoke, spray).
class ParticleSystem : public Component {
 public:
  static constexpr const char* kTypeName = "ParticleSystem";
  ParticleSystem() : Component(Steps::All) {}
  float duration = 1.0f;
  bool loop = false;
  bool playOnAwake = false;

  enum class Blend { Alpha, Additive };
  float rate = 0.0f;
  float lifetime = 1.0f;
  glm::vec3 velocity{0.0f, 1.0f, 0.0f};
  float spread = 0.0f;
  glm::vec3 acceleration{0.0f};
  glm::vec3 area{0.0f};
  float startSize = 0.2f, endSize = 0.2f;
  Color startColor{1.0f, 1.0f, 1.0f, 1.0f}, endColor{1.0f, 1.0f, 1.0f, 0.0f};
  Blend blend = Blend::Alpha;
  float glow = 0.0f;  // brightens the colour as a material's "_Emission" does
  int maxParticles = 256;
  float strength = 1.0f;

  void Play();
  void Stop();
  bool isPlaying() const;
  int plays() const { return plays_; }

  const std::vector<Particle>& particles() const { return particles_; }
  // Ages and moves the live particles by `dt` seconds, drops those past their life, and emits
  // the ones due while playing. The game's random sequence is not drawn from: particles are
  // looks only, and a run plays the same with or without them.
  void advance(float dt);
  // The size and colour of `p` at its age.
  float size_of(const Particle& p) const;
  Color color_of(const Particle& p) const;

  void on_enable() override;
  void on_frame() override;
  static void describe(TypeBuilder<ParticleSystem>& t);

 private:
  float next_unit();  // [0, 1), from the system's own sequence
  double started_at_ = -1.0;
  bool stopped_ = true;
  int plays_ = 0;
  std::vector<Particle> particles_;
  float owed_ = 0.0f;  // particles due but not yet born
  std::uint32_t sequence_ = 0x9e3779b9u;
};

}  // namespace engine
