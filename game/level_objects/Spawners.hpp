#pragma once
// RandomSpawner places a copy of its template at one of its points, picked by the game's seeded
// generator; RandomNumber_Manager shows the fixed keypad code 1705 in four texts.
#include <vector>

#include "platform/engine/components/ui.hpp"
#include "platform/engine/core/reflect.hpp"
#include "platform/engine/core/statics.hpp"

class RandomSpawner : public engine::Component {
 public:
  static constexpr const char* kTypeName = "RandomSpawner";
  static inline engine::Static<engine::Handle<RandomSpawner>> Instance{"RandomSpawner.Instance"};

  engine::ObjectRef SpawnObject;
  std::vector<engine::ObjectRef> SpawnPoints;

  void Spawner_Manager();
  void on_first_frame() override;
  static void describe(engine::TypeBuilder<RandomSpawner>& t);
};

class RandomNumber_Manager : public engine::Component {
 public:
  static constexpr const char* kTypeName = "RandomNumber_Manager";
  engine::Handle<engine::Text> RandomText1, RandomText2, RandomText3, RandomText4;

  void Random_Number_Generator();
  void on_first_frame() override { Random_Number_Generator(); }
  static void describe(engine::TypeBuilder<RandomNumber_Manager>& t);
};
