#pragma once
// The engine runtime: owns the objects of the loaded scene and of those that survive loads,
// the clocks, the frame step, the sequences and the services the game reaches through the
// facades in runtime.hpp. One Engine exists at a time; Engine::current() is it.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/engine/core/main_thread_queue.hpp"
#include "platform/engine/core/object.hpp"
#include "platform/engine/core/sequence.hpp"

namespace engine {

class Trace;
class PreferenceStore;
class Physics;
class AudioListener;
class NetworkService;
class ReplayRecorder;
class ReplayAnswers;

enum class Reachability { NotReachable, CarrierData, LocalArea };
const char* to_string(Reachability r);

// Builds the objects of one scene into the engine (the JSON loader, or a test's own builder).
// Objects it creates stay dormant until the builder returns; then they wake in hierarchy order.
// A builder refuses a scene by throwing; it never opens or closes the build itself.
using SceneBuilder = std::function<void(Engine&, const std::string& scene_name)>;

struct EngineConfig {
  std::vector<std::string> build_scenes;  // build index -> scene name
  SceneBuilder builder;
  PreferenceStore* prefs = nullptr;  // not owned; an in-memory store is used when null
  std::uint64_t random_seed = 1;     // where the run's random sequence starts (Random)
};

class Engine {
 public:
  explicit Engine(EngineConfig config = {});
  ~Engine();
  Engine(const Engine&) = delete;
  Engine& operator=(const Engine&) = delete;

  static Engine& current();
  static Engine* current_or_null();

  // ---- the frame ----
  void step_frame(double real_dt = 1.0 / 60.0);
  std::uint64_t frame() const { return frame_; }

  // Inside a frame step, a start-up load or the quit steps: what happens now is the engine's own
  // doing (and a replay plays it again by itself), not input from outside.
  bool in_engine_step() const { return in_engine_step_; }

  // ---- replays (replay_recorder.hpp) ----
  // Not owned; null when the run does not record / is not played from a replay.
  void set_replay_recorder(ReplayRecorder* recorder) { recorder_ = recorder; }
  ReplayRecorder* replay_recorder() const { return recorder_; }
  void set_replay_answers(ReplayAnswers* answers) { answers_ = answers; }
  ReplayAnswers* replay_answers() const { return answers_; }

  // ---- clocks ----
  double time() const { return time_; }            // scaled seconds since start-up
  double real_time() const { return real_time_; }  // unscaled seconds since start-up
  float delta_time() const { return delta_time_; }
  float real_delta_time() const { return real_delta_time_; }
  float time_scale() const { return time_scale_; }
  // Clamped to [0, kMaxTimeScale]: each frame runs time scale x frame time / kPhysicsStep
  // physics steps, so an unbounded scale would make one frame never end. Not a number is
  // refused and the scale kept. Both are reported in the log.
  void set_time_scale(float scale);
  static constexpr float kMaxTimeScale = 100.0f;
  static constexpr double kPhysicsStep = 0.02;
  // Clock sums drift by rounding: a time within this of a deadline has reached it.
  static constexpr double kTimeEpsilon = 1e-6;

  // ---- objects ----
  SceneObject& create_object(std::string name, SceneObject* parent = nullptr);
  // Copies `original` with its children and components; references inside the copy that point
  // into the original's subtree are redirected to the copy.
  SceneObject& instantiate(SceneObject& original, glm::vec3 position, glm::quat rotation,
                           SceneObject* parent = nullptr);
  SceneObject& instantiate(SceneObject& original, SceneObject* parent = nullptr);
  // Marks the object and its children; callbacks stop at once, the sweep at the end of the
  // frame runs their destroy steps and empties their handles.
  void destroy(SceneObject& object);
  void survive_loads(SceneObject& object);
  SceneObject* resolve(ObjectId id) const;
  // Roots in hierarchy order: the loaded scene's first, then those that survive loads.
  std::vector<SceneObject*> roots() const;
  // Depth-first over every object, active or not, in hierarchy order.
  void for_each_object(const std::function<void(SceneObject&)>& fn) const;
  SceneObject* find_with_tag(std::string_view tag) const;  // first active object with the tag
  std::size_t live_objects() const;

  // Used by scene builders: objects created between these calls get no callbacks until
  // end_build wakes them in hierarchy order.
  void begin_build();
  void end_build();
  // Drops everything built since begin_build, with no callbacks (a refused scene).
  void abort_build();

  // One build bracket: opened on construction; commit() wakes what was built, and a scope left
  // without commit (a refused scene, an exception) drops it. Each begin is matched exactly once.
  class BuildScope {
   public:
    explicit BuildScope(Engine& engine) : engine_(engine) { engine_.begin_build(); }
    ~BuildScope() {
      if (open_) engine_.abort_build();
    }
    BuildScope(const BuildScope&) = delete;
    BuildScope& operator=(const BuildScope&) = delete;
    void commit() {
      open_ = false;
      engine_.end_build();
    }

   private:
    Engine& engine_;
    bool open_ = true;
  };

  // ---- scenes ----
  void request_load(std::string_view scene_name);
  void request_load(int build_index);
  void load_now(std::string_view scene_name);  // start-up and tests
  const std::string& active_scene_name() const { return active_scene_; }
  int active_scene_index() const;
  const std::vector<std::string>& build_scenes() const { return config_.build_scenes; }
  std::uint64_t random_seed() const { return config_.random_seed; }

  // ---- application ----
  void quit();  // runs every quit step once
  bool quit_requested() const { return quit_requested_; }
  void set_never_sleep(bool never) { never_sleep_ = never; }
  bool never_sleep() const { return never_sleep_; }
  Reachability reachability() const { return reachability_; }
  void set_reachability(Reachability r);
  void open_url(std::string_view url);
  void set_url_opener(std::function<void(std::string_view)> opener) {
    url_opener_ = std::move(opener);
  }
  void set_frontend_draw(std::function<void()> draw) { draw_ = std::move(draw); }

  // ---- services ----
  MainThreadQueue& queue() { return queue_; }
  Trace& trace() { return *trace_; }
  PreferenceStore& prefs() { return *prefs_; }
  Physics& physics() { return *physics_; }
  AudioListener& listener() { return *listener_; }
  NetworkService& network();  // its worker starts with the first transfer
  SequenceScheduler& sequences() { return sequences_; }
  // Things that must move with the frame (audio playback, clips, particles) tick here, in the
  // per-frame phase after the components.
  void add_ticker(std::function<void()> tick) { tickers_.push_back(std::move(tick)); }

  // State that a layer keeps for one run (the touch input, the kit's usable tags, the vibration
  // signal, the playing sounds): made on first use and ended with the run, so a new run, and
  // every test, starts from nothing without a reset list. Each type is one slot.
  template <class T>
  T& run_state();

  // Runs `fn` and reports an exception from it (report_code_failure) instead of letting it
  // escape.
  void guarded(const char* what, const Component* where, const std::function<void()>& fn);
  // Game code that threw (a component's step, a button's call, a sequence): the engine logs it
  // as an error, counts it and carries on. Whoever runs game code on purpose (the automation
  // protocol) compares the count before and after to tell a call that failed.
  struct CodeFailures {
    std::uint64_t count = 0;
    std::string last;  // the newest failure's text, as logged
  };
  void report_code_failure(std::string text);
  const CodeFailures& code_failures() const { return code_failures_; }

  // ---- used by SceneObject and Component ----
  void on_component_attached(Component& c);
  void wake_object(SceneObject& o);
  void sleep_object(SceneObject& o);
  void component_enabled_changed(Component& c, bool was_active_and_enabled);
  void reparented(SceneObject& o, SceneObject* old_parent);

 private:
  struct Slot {
    std::unique_ptr<SceneObject> object;
    std::uint32_t generation = 1;
  };
  void deliver_service_callbacks();
  void run_first_frame_steps();
  void run_physics_steps();
  void run_frame_steps();
  void resume_sequences();
  void sweep_destroyed();
  void apply_requested_load();
  void unload_scene();
  void destroy_now(SceneObject& object);
  void enable_component(Component& c);
  void disable_component(Component& c);
  void compact_step_list();
  SceneObject& copy_subtree(SceneObject& source, SceneObject* parent,
                            std::vector<std::pair<SceneObject*, SceneObject*>>& mapping);

  EngineConfig config_;
  std::vector<Slot> slots_;
  std::vector<std::uint32_t> free_slots_;
  std::vector<SceneObject*> scene_roots_;
  std::vector<SceneObject*> surviving_roots_;
  std::vector<Component*> pending_first_frame_;
  std::vector<Component*> step_list_;  // started, active and enabled components, in start order
  bool step_list_dirty_ = false;
  std::vector<SceneObject*> pending_destroy_;
  std::vector<std::function<void()>> tickers_;
  CodeFailures code_failures_;
  int building_ = 0;
  std::vector<SceneObject*> built_;

  std::uint64_t frame_ = 0;
  bool in_engine_step_ = false;
  ReplayRecorder* recorder_ = nullptr;
  ReplayAnswers* answers_ = nullptr;
  double time_ = 0.0, real_time_ = 0.0, physics_time_ = 0.0;
  float delta_time_ = 0.0f, real_delta_time_ = 0.0f, time_scale_ = 1.0f;

  std::string active_scene_;
  std::optional<std::string> requested_load_;
  bool quit_requested_ = false;
  bool quit_steps_done_ = false;
  bool never_sleep_ = false;
  Reachability reachability_ = Reachability::LocalArea;
  std::function<void(std::string_view)> url_opener_;
  std::function<void()> draw_;

  MainThreadQueue queue_;
  std::unique_ptr<Trace> trace_;
  std::unique_ptr<PreferenceStore> owned_prefs_;
  PreferenceStore* prefs_ = nullptr;
  std::unique_ptr<Physics> physics_;
  std::unique_ptr<AudioListener> listener_;
  std::unique_ptr<NetworkService> network_;
  SequenceScheduler sequences_;
  Engine* previous_current_ = nullptr;
  // Keyed by a per-type tag; ended after the objects, in reverse order of making.
  std::vector<std::pair<const void*, std::shared_ptr<void>>> run_states_;
};

template <class T>
T& Engine::run_state() {
  static const char key = 0;
  for (auto& [k, state] : run_states_)
    if (k == &key) return *static_cast<T*>(state.get());
  auto state = std::make_shared<T>();
  T& ref = *state;
  run_states_.emplace_back(&key, std::move(state));
  return ref;
}

}  // namespace engine
