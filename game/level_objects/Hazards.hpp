#pragma once
// Course hazards and struck characters: Destroyer removes its object two seconds after its first
// frame, DestroyMines re-arms a mine after a delay, Detection turns a struck character into its
// ragdolls.
#include "platform/engine/components/rendering.hpp"
#include "platform/engine/core/reflect.hpp"
#include "platform/engine/core/sequence.hpp"

class Destroyer : public engine::Component {
 public:
  static constexpr const char* kTypeName = "Destroyer";
  engine::TimedSequence Destroy_Co();
  void on_first_frame() override { start_sequence(Destroy_Co()); }
  static void describe(engine::TypeBuilder<Destroyer>& t);
};

class DestroyMines : public engine::Component {
 public:
  static constexpr const char* kTypeName = "DestroyMines";
  engine::Handle<engine::MeshRenderer> _meshRenderer;  // taken on the first frame

  void ab(int delay);
  engine::TimedSequence Timedelay(int delay);
  void on_first_frame() override;
  static void describe(engine::TypeBuilder<DestroyMines>& t);
};

class Detection : public engine::Component {
 public:
  static constexpr const char* kTypeName = "Detection";
  bool is_Alex = false, is_Brian = false, is_Elven = false, is_Mia = false;

  void Got_Hit();
  engine::TimedSequence Got_Hit_Co();
  static void describe(engine::TypeBuilder<Detection>& t);
};
