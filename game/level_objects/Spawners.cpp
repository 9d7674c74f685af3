/*
 * Publishes the first live spawner as the shared one, copies its template to a random point on
 * request, and writes fixed digits into four text elements. Spawner_Manager is also exposed as an
 * op, while the number display fills itself in on its first frame. The two classes share no state.
 */
#include "game/level_objects/Spawners.hpp"

#include "platform/engine/core/random.hpp"
#include "platform/engine/core/runtime.hpp"

void RandomSpawner::on_first_frame() {
  // A later spawner takes the slot only when the stored handle no longer resolves.
  if (!Instance.get()) Instance = engine::Handle<RandomSpawner>(this);
}

void RandomSpawner::Spawner_Manager() {
  // The scenes always give points; without any there is nowhere to place a copy.
  if (SpawnPoints.empty()) return;
  // The result indexes the list directly, so it must stay below size(): with three points, 0, 1 or
  // 2.
  int index = engine::Random::range(0, static_cast<int>(SpawnPoints.size()));
  engine::SceneObject* point = SpawnPoints[static_cast<std::size_t>(index)].get();
  engine::SceneObject* original = SpawnObject.get();
  // A point or template that does not resolve skips the copy, yet the index is still logged below.
  if (point && original)
    engine::Objects::instantiate(*original, point->transform().position(),
                                 point->transform().rotation());
  engine::Log::info("Spawn Value" + std::to_string(index));
}

void RandomSpawner::describe(engine::TypeBuilder<RandomSpawner>& t) {
  t.field("SpawnObject", &RandomSpawner::SpawnObject)
      .field("SpawnPoints", &RandomSpawner::SpawnPoints);
  t.op("Spawner_Manager", &RandomSpawner::Spawner_Manager);
}

void RandomNumber_Manager::Random_Number_Generator() {
  // The table points at the member handles; a text that does not resolve is skipped and the others
  // still get their digit.
  const std::pair<engine::Handle<engine::Text>*, int> digits[] = {
      {&RandomText1, 1}, {&RandomText2, 7}, {&RandomText3, 0}, {&RandomText4, 5}};
  for (auto [text, digit] : digits)
    if (auto* t = text->get()) t->text = std::to_string(digit);
}

void RandomNumber_Manager::describe(engine::TypeBuilder<RandomNumber_Manager>& t) {
  t.field("RandomText1", &RandomNumber_Manager::RandomText1)
      .field("RandomText2", &RandomNumber_Manager::RandomText2)
      .field("RandomText3", &RandomNumber_Manager::RandomText3)
      .field("RandomText4", &RandomNumber_Manager::RandomText4);
  t.op("Random_Number_Generator", &RandomNumber_Manager::Random_Number_Generator);
}
