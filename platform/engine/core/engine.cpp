#include "platform/engine/core/engine.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <stdexcept>
#include <utility>

#include "platform/engine/components/animation.hpp"
#include "platform/engine/components/audio.hpp"
#include "platform/engine/components/physics.hpp"
#include "platform/engine/core/log.hpp"
#include "platform/engine/core/reflect.hpp"
#include "platform/engine/core/replay_recorder.hpp"
#include "platform/engine/core/trace.hpp"
#include "platform/engine/net/network.hpp"
#include "platform/engine/persistence/prefs.hpp"

namespace engine {
namespace {
Engine* g_current = nullptr;
}  // namespace

const char* to_string(Reachability r) {
  switch (r) {
    case Reachability::NotReachable:
      return "none";
    case Reachability::CarrierData:
      return "carrier";
    case Reachability::LocalArea:
      return "lan";
  }
  return "none";
}

SceneObject* resolve_object(ObjectId id) {
  return g_current ? g_current->resolve(id) : nullptr;
}
ObjectId id_of(const SceneObject& object) {
  return object.id();
}
ObjectId id_of(const Component& component) {
  return component.object().id();
}

Engine::Engine(EngineConfig config)
    : config_(std::move(config)),
      trace_(std::make_unique<Trace>()),
      physics_(std::make_unique<Physics>()),
      listener_(std::make_unique<AudioListener>()) {
  previous_current_ = g_current;
  g_current = this;
  slots_.reserve(4096);
  // Playing sounds, then playing clips: the first tickers of every run.
  add_ticker([this] { AudioSource::tick_all(real_delta_time_); });
  add_ticker([this] { Animation::tick_all(delta_time_, real_delta_time_); });
  prefs_ = config_.prefs;
  if (!prefs_) {
    // A throwaway store for tests and tools that bring none (checking a scene file is one):
    // kept in memory, so such an engine creates, syncs and deletes no database.
    owned_prefs_ = std::make_unique<PreferenceStore>(PreferenceStore::MemoryOnly{});
    prefs_ = owned_prefs_.get();
  }
}

Engine::~Engine() {
  // Transfers stop first, so none of them can finish into the engine being torn down.
  network_.reset();
  // Tear down as an unload does, so destroy steps run and handles read empty.
  for (auto* root : roots()) destroy(*root);
  sweep_destroyed();
  sequences_.stop_all();
  while (!run_states_.empty()) run_states_.pop_back();
  g_current = previous_current_;
}

NetworkService& Engine::network() {
  if (!network_) network_ = std::make_unique<NetworkService>(*this);
  return *network_;
}

Engine& Engine::current() {
  if (!g_current) throw std::logic_error("no engine is running");
  return *g_current;
}
Engine* Engine::current_or_null() {
  return g_current;
}

// The whole engine in one place: what happens in one frame, in order.
void Engine::step_frame(double real_dt) {
  // A replay keeps each frame's time step and, every few frames, a digest of the state it left.
  if (recorder_) recorder_->frame_started(real_dt);
  in_engine_step_ = true;
  ++frame_;
  trace_->set_frame(frame_);
  real_delta_time_ = static_cast<float>(real_dt);
  delta_time_ = static_cast<float>(real_dt * time_scale_);
  real_time_ += real_dt;
  time_ += real_dt * time_scale_;

  // 1. Service callbacks (ads, transfers, pictures) arrive on the main thread first, so every
  //    component sees this frame's results in its steps.
  deliver_service_callbacks();
  // 2. First-frame steps of components enabled since the last frame: they run before the
  //    component's first physics or per-frame step.
  run_first_frame_steps();
  // 3. Physics at a fixed 0.02 s of scaled time: physics-step callbacks, then trigger enters.
  //    At time scale 0 no physics step runs.
  run_physics_steps();
  // 4. Per-frame steps, then the engine's own tickers (audio playback, clips, particles).
  run_frame_steps();
  // 5. Sequences resume after the per-frame steps, so a wait of "the next frame" sees the
  //    state those steps left.
  resume_sequences();
  // 6. Objects destroyed during the frame are swept last: their destroy steps run and their
  //    handles read empty from here on.
  sweep_destroyed();
  // 7. A scene load requested during the frame takes effect now, after every write of the
  //    frame, so the new scene sees them all.
  apply_requested_load();
  in_engine_step_ = false;
  if (recorder_) recorder_->frame_ended(*this);
  // 8. The frontend draws what the frame left.
  if (draw_) draw_();
}

void Engine::deliver_service_callbacks() {
  if (!recorder_ && !answers_) return queue_.drain(real_time_);
  // A replay keeps where each answer that arrived on its own fell among the frame's callbacks.
  queue_.drain(real_time_, [this](std::size_t index) {
    if (recorder_) recorder_->before_callback(index);
    if (answers_) answers_->before_callback(index);
  });
}

void Engine::set_reachability(Reachability r) {
  ReplayNote note;
  if (note) note->service(replay::Service::Reachability, to_string(r));
  reachability_ = r;
}

void Engine::run_first_frame_steps() {
  // First-frame steps may enable more components; those run in the same phase.
  for (std::size_t i = 0; i < pending_first_frame_.size(); ++i) {
    Component* c = pending_first_frame_[i];
    if (!c) continue;
    pending_first_frame_[i] = nullptr;
    c->pending_first_frame_ = false;
    if (c->started_ || c->object_->pending_destroy_ || !c->is_active_and_enabled()) continue;
    c->started_ = true;
    guarded("first frame", c, [c] { c->on_first_frame(); });
    if (c->is_active_and_enabled() && !c->in_step_lists_ && !c->object_->pending_destroy_) {
      c->in_step_lists_ = true;
      step_list_.push_back(c);
    }
  }
  pending_first_frame_.clear();
}

void Engine::run_physics_steps() {
  float frame_delta = delta_time_;
  while (physics_time_ + kPhysicsStep <= time_ + kTimeEpsilon) {
    physics_time_ += kPhysicsStep;
    delta_time_ = static_cast<float>(kPhysicsStep);
    const std::size_t n = step_list_.size();
    for (std::size_t i = 0; i < n; ++i) {
      Component* c = step_list_[i];
      if (c && c->is_active_and_enabled())
        guarded("physics step", c, [c] { c->on_physics_step(); });
    }
    physics_->detect_trigger_enters();
  }
  delta_time_ = frame_delta;
}

void Engine::run_frame_steps() {
  const std::size_t n = step_list_.size();
  for (std::size_t i = 0; i < n; ++i) {
    Component* c = step_list_[i];
    if (c && c->is_active_and_enabled()) guarded("frame step", c, [c] { c->on_frame(); });
  }
  for (auto& tick : tickers_) tick();
  compact_step_list();
}

void Engine::resume_sequences() {
  sequences_.resume_due();
}

void Engine::compact_step_list() {
  if (!step_list_dirty_) return;
  std::erase(step_list_, nullptr);
  step_list_dirty_ = false;
}

void Engine::guarded(const char* what, const Component* where, const std::function<void()>& fn) {
  auto at = [&] {
    return where ? where->type_name() + " on " + where->object().path() : std::string("engine");
  };
  try {
    fn();
  } catch (const std::exception& e) {
    report_code_failure(std::string("exception in ") + what + " of " + at() + ": " + e.what());
  } catch (...) {
    // Something that is no std::exception still must not end the game.
    report_code_failure(std::string("unknown exception in ") + what + " of " + at());
  }
}

void Engine::report_code_failure(std::string text) {
  Log::error(text);
  ++code_failures_.count;
  code_failures_.last = std::move(text);
}

void Engine::set_time_scale(float scale) {
  auto shown = [](float v) {
    char text[32];
    std::snprintf(text, sizeof text, "%g", static_cast<double>(v));
    return std::string(text);
  };
  if (std::isnan(scale)) {
    Log::warning("Time scale must be a number; it stays " + shown(time_scale_));
    return;
  }
  if (scale < 0.0f || scale > kMaxTimeScale) {
    const float clamped = std::clamp(scale, 0.0f, kMaxTimeScale);
    Log::warning("Time scale " + shown(scale) + " is outside 0.." + shown(kMaxTimeScale) +
                 "; using " + shown(clamped));
    scale = clamped;
  }
  if (scale == time_scale_) return;
  time_scale_ = scale;
  trace_->emit("timescale", {{"value", scale}});
}

// ---------------------------------------------------------------------------------------
// Objects

SceneObject& Engine::create_object(std::string name, SceneObject* parent) {
  std::uint32_t index;
  if (!free_slots_.empty()) {
    index = free_slots_.back();
    free_slots_.pop_back();
  } else {
    index = static_cast<std::uint32_t>(slots_.size());
    slots_.push_back({});
  }
  Slot& slot = slots_[index];
  slot.object.reset(new SceneObject(*this, ObjectId{index, slot.generation}, std::move(name)));
  SceneObject& object = *slot.object;
  object.dormant_ = building_ > 0;
  if (parent) {
    object.parent_ = parent;
    parent->children_.push_back(&object);
  } else {
    scene_roots_.push_back(&object);
  }
  if (object.dormant_) {
    built_.push_back(&object);
  } else if (!parent || parent->active_in_hierarchy_) {
    object.active_in_hierarchy_ = true;
  }
  return object;
}

SceneObject* Engine::resolve(ObjectId id) const {
  if (id.index >= slots_.size()) return nullptr;
  const Slot& slot = slots_[id.index];
  if (slot.generation != id.generation || !slot.object) return nullptr;
  return slot.object.get();
}

std::vector<SceneObject*> Engine::roots() const {
  std::vector<SceneObject*> out = scene_roots_;
  out.insert(out.end(), surviving_roots_.begin(), surviving_roots_.end());
  return out;
}

void Engine::for_each_object(const std::function<void(SceneObject&)>& fn) const {
  std::function<void(SceneObject&)> walk = [&](SceneObject& o) {
    fn(o);
    for (std::size_t i = 0; i < o.children_.size(); ++i) walk(*o.children_[i]);
  };
  for (auto* root : roots()) walk(*root);
}

SceneObject* Engine::find_with_tag(std::string_view tag) const {
  SceneObject* found = nullptr;
  std::function<bool(SceneObject&)> walk = [&](SceneObject& o) {
    if (o.active_in_hierarchy_ && !o.pending_destroy_ && o.tag_ == tag) {
      found = &o;
      return true;
    }
    for (auto* c : o.children_)
      if (walk(*c)) return true;
    return false;
  };
  for (auto* root : roots())
    if (walk(*root)) break;
  return found;
}

std::size_t Engine::live_objects() const {
  return slots_.size() - free_slots_.size();
}

void Engine::survive_loads(SceneObject& object) {
  SceneObject* root = &object;
  while (root->parent_) root = root->parent_;
  if (root->survives_loads_) return;
  root->survives_loads_ = true;
  std::erase(scene_roots_, root);
  surviving_roots_.push_back(root);
}

void Engine::destroy(SceneObject& object) {
  if (object.pending_destroy_) return;
  std::vector<SceneObject*> subtree{&object};
  for (std::size_t i = 0; i < subtree.size(); ++i)
    for (auto* c : subtree[i]->children_) subtree.push_back(c);
  for (auto* o : subtree) {
    o->pending_destroy_ = true;
    for (auto& c : o->components_) sequences_.stop_owned_by(*c);
  }
  pending_destroy_.push_back(&object);
}

void Engine::sweep_destroyed() {
  while (!pending_destroy_.empty()) {
    std::vector<SceneObject*> batch;
    batch.swap(pending_destroy_);
    for (auto* o : batch) destroy_now(*o);
  }
}

void Engine::destroy_now(SceneObject& object) {
  // Children first are detached with the parent; run every destroy step, then free the slots.
  std::vector<SceneObject*> subtree{&object};
  for (std::size_t i = 0; i < subtree.size(); ++i)
    for (auto* c : subtree[i]->children_) subtree.push_back(c);
  for (auto* o : subtree) {
    for (auto& c : o->components_) {
      Component* comp = c.get();
      if (comp->created_ && comp->enabled_ && o->active_in_hierarchy_)
        guarded("disable", comp, [comp] { comp->on_disable(); });
    }
    for (auto& c : o->components_) {
      Component* comp = c.get();
      if (comp->created_) guarded("destroy", comp, [comp] { comp->on_destroy(); });
      sequences_.stop_owned_by(*comp);
    }
  }
  if (object.parent_) {
    std::erase(object.parent_->children_, &object);
  } else {
    std::erase(scene_roots_, &object);
    std::erase(surviving_roots_, &object);
  }
  for (auto* o : subtree) {
    for (auto& c : o->components_) {
      Component* comp = c.get();
      if (comp->in_step_lists_) {
        std::replace(step_list_.begin(), step_list_.end(), comp, static_cast<Component*>(nullptr));
        step_list_dirty_ = true;
      }
      if (comp->pending_first_frame_)
        std::replace(pending_first_frame_.begin(), pending_first_frame_.end(), comp,
                     static_cast<Component*>(nullptr));
    }
  }
  compact_step_list();
  for (auto* o : subtree) {
    Slot& slot = slots_[o->id_.index];
    o->children_.clear();
    std::unique_ptr<SceneObject> dead = std::move(slot.object);
    ++slot.generation;
    if (slot.generation == 0) slot.generation = 1;
    free_slots_.push_back(o->id_.index);
    dead.reset();
  }
}

// ---------------------------------------------------------------------------------------
// Lifecycle

void Engine::on_component_attached(Component& c) {
  SceneObject& o = *c.object_;
  if (o.dormant_ || !o.active_in_hierarchy_ || o.pending_destroy_) return;
  c.created_ = true;
  guarded("creation", &c, [&c] { c.on_create(); });
  if (c.enabled_ && o.active_in_hierarchy_) enable_component(c);
}

void Engine::enable_component(Component& c) {
  guarded("enable", &c, [&c] { c.on_enable(); });
  if (c.steps_ == Steps::None || c.object_->pending_destroy_) return;
  if (!c.started_) {
    if (!c.pending_first_frame_) {
      c.pending_first_frame_ = true;
      pending_first_frame_.push_back(&c);
    }
  } else if (!c.in_step_lists_) {
    c.in_step_lists_ = true;
    step_list_.push_back(&c);
  }
}

void Engine::disable_component(Component& c) {
  guarded("disable", &c, [&c] { c.on_disable(); });
  if (c.in_step_lists_) {
    c.in_step_lists_ = false;
    std::replace(step_list_.begin(), step_list_.end(), &c, static_cast<Component*>(nullptr));
    step_list_dirty_ = true;
  }
}

void Engine::component_enabled_changed(Component& c, bool was_active_and_enabled) {
  SceneObject& o = *c.object_;
  if (o.dormant_ || !o.active_in_hierarchy_ || !c.created_) return;
  bool now = c.is_active_and_enabled();
  if (now && !was_active_and_enabled) enable_component(c);
  if (!now && was_active_and_enabled) disable_component(c);
}

void Engine::wake_object(SceneObject& o) {
  // Components of an object wake one after another: creation (once), then enable.
  for (std::size_t i = 0; i < o.components_.size(); ++i) {
    Component& c = *o.components_[i];
    if (!o.active_in_hierarchy_ || o.pending_destroy_) return;
    if (!c.created_) {
      c.created_ = true;
      guarded("creation", &c, [&c] { c.on_create(); });
    }
    if (c.enabled_ && o.active_in_hierarchy_ && !o.pending_destroy_) enable_component(c);
  }
}

void Engine::sleep_object(SceneObject& o) {
  for (auto& cp : o.components_) {
    Component& c = *cp;
    sequences_.stop_owned_by(c);
    if (c.created_ && c.enabled_) disable_component(c);
  }
}

void Engine::reparented(SceneObject& o, SceneObject* old_parent) {
  if (!old_parent && o.parent_) {
    std::erase(scene_roots_, &o);
    std::erase(surviving_roots_, &o);
    o.survives_loads_ = false;
  } else if (old_parent && !o.parent_) {
    scene_roots_.push_back(&o);
  }
}

void Engine::begin_build() {
  ++building_;
}

void Engine::end_build() {
  if (--building_ > 0) return;
  std::vector<SceneObject*> built;
  built.swap(built_);
  for (auto* o : built) o->dormant_ = false;
  // Wake in hierarchy order: every active root subtree, depth first.
  std::vector<SceneObject*> order;
  std::function<void(SceneObject*)> walk = [&](SceneObject* o) {
    bool parent_active = !o->parent_ || o->parent_->active_in_hierarchy_;
    o->active_in_hierarchy_ = parent_active && o->active_self_;
    if (o->active_in_hierarchy_) order.push_back(o);
    for (auto* c : o->children_) walk(c);
  };
  for (auto* o : built)
    if (!o->parent_ || std::find(built.begin(), built.end(), o->parent_) == built.end()) walk(o);
  for (auto* o : order)
    if (resolve(o->id_) == o && o->active_in_hierarchy_) wake_object(*o);
}

void Engine::abort_build() {
  if (--building_ > 0) return;
  std::vector<SceneObject*> built;
  built.swap(built_);
  // The roots are found before anything is destroyed: destroying a root takes its children with
  // it, and a destroyed child may no longer be asked for its parent.
  std::vector<SceneObject*> roots;
  for (auto* o : built)
    if (!o->parent_ || std::find(built.begin(), built.end(), o->parent_) == built.end())
      roots.push_back(o);
  for (auto* o : roots) destroy_now(*o);
}

// ---------------------------------------------------------------------------------------
// Copies

SceneObject& Engine::copy_subtree(SceneObject& source, SceneObject* parent,
                                  std::vector<std::pair<SceneObject*, SceneObject*>>& mapping) {
  SceneObject& copy = create_object(source.name_ + "(Clone)", parent);
  if (parent) copy.name_ = source.name_;
  copy.tag_ = source.tag_;
  copy.layer_ = source.layer_;
  copy.active_self_ = source.active_self_;
  copy.transform_.set_local_position(source.transform_.local_position());
  copy.transform_.set_local_rotation(source.transform_.local_rotation());
  copy.transform_.set_local_scale(source.transform_.local_scale());
  mapping.push_back({&source, &copy});
  for (auto& c : source.components_) {
    if (!c->type_ || !c->type_->clone) continue;
    std::unique_ptr<Component> cloned = c->type_->clone(*c);
    cloned->type_ = c->type_;
    cloned->object_ = &copy;
    copy.components_.push_back(std::move(cloned));
  }
  for (auto* child : source.children_) copy_subtree(*child, &copy, mapping);
  return copy;
}

SceneObject& Engine::instantiate(SceneObject& original, SceneObject* parent) {
  return instantiate(original, original.transform_.position(), original.transform_.rotation(),
                     parent);
}

SceneObject& Engine::instantiate(SceneObject& original, glm::vec3 position, glm::quat rotation,
                                 SceneObject* parent) {
  std::vector<std::pair<SceneObject*, SceneObject*>> mapping;
  begin_build();
  SceneObject& copy = copy_subtree(original, parent, mapping);
  copy.transform_.set_position(position);
  copy.transform_.set_rotation(rotation);
  // References into the original subtree now point at the copy, as a copied prefab expects.
  for (auto& [src, dst] : mapping) {
    for (std::size_t i = 0; i < dst->components_.size(); ++i) {
      Component& c = *dst->components_[i];
      if (c.type_) c.type_->remap_references(c, mapping);
    }
  }
  end_build();
  return copy;
}

// ---------------------------------------------------------------------------------------
// Scenes

void Engine::request_load(std::string_view scene_name) {
  requested_load_ = std::string(scene_name);
}

void Engine::request_load(int build_index) {
  if (build_index < 0 || build_index >= static_cast<int>(config_.build_scenes.size())) {
    Log::error("Scene with build index " + std::to_string(build_index) +
               " couldn't be loaded: it is not in the build list");
    return;
  }
  requested_load_ = config_.build_scenes[static_cast<std::size_t>(build_index)];
}

int Engine::active_scene_index() const {
  auto& list = config_.build_scenes;
  auto it = std::find(list.begin(), list.end(), active_scene_);
  return it == list.end() ? -1 : static_cast<int>(it - list.begin());
}

void Engine::apply_requested_load() {
  if (!requested_load_) return;
  std::string name = std::move(*requested_load_);
  requested_load_.reset();
  load_now(name);
}

void Engine::unload_scene() {
  std::vector<SceneObject*> roots = scene_roots_;
  for (auto* root : roots) destroy(*root);
  sweep_destroyed();
}

void Engine::load_now(std::string_view scene_name) {
  std::string name(scene_name);
  if (!config_.builder) {
    Log::error("Scene '" + name + "' couldn't be loaded: no scene builder is set");
    return;
  }
  const bool was_in_step = std::exchange(in_engine_step_, true);
  struct Restore {
    bool& flag;
    bool value;
    ~Restore() { flag = value; }
  } restore{in_engine_step_, was_in_step};
  unload_scene();
  active_scene_ = name;
  trace_->emit("scene", {{"name", name}});
  BuildScope build(*this);
  try {
    config_.builder(*this, name);
  } catch (const std::exception& e) {
    Log::error("Scene '" + name + "' couldn't be loaded: " + e.what());
    return;  // the scope drops whatever was built
  }
  build.commit();
}

// ---------------------------------------------------------------------------------------
// Application

void Engine::quit() {
  quit_requested_ = true;
  if (quit_steps_done_) return;
  quit_steps_done_ = true;
  const bool was_in_step = std::exchange(in_engine_step_, true);
  for_each_object([this](SceneObject& o) {
    for (auto& c : o.components_)
      if (c->created_) guarded("quit", c.get(), [&c] { c->on_quit(); });
  });
  in_engine_step_ = was_in_step;
  prefs_->flush();
}

void Engine::open_url(std::string_view url) {
  trace_->emit("url", {{"url", std::string(url)}});
  if (url_opener_) url_opener_(url);
}

}  // namespace engine
