#pragma once
// What the game switches on renderers: materials (with named float properties, e.g. the
// skybox's "_Rotation"), textures and sprites, mesh and sprite renderers, cameras and lights.
// These are plain models; a frontend draws them.
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/engine/core/object.hpp"
#include "platform/engine/core/reflect.hpp"

namespace engine {

struct Texture {
  int width = 0, height = 0;
  std::vector<std::uint8_t> pixels;  // RGBA, row by row
};

struct Material {
  std::string name;
  Color color;
  // A picture on the surface: a procedural texture of the window ("tiles", "planks", "plaster",
  // "asphalt", "brick", "ceiling", "blocks", "carpet", "screen", "keys"), repeated `tiling` times
  // per metre on primitives; empty for a plain colour. The "_Emission" float makes a surface glow.
  std::string texture;
  float tiling = 1.0f;
  std::map<std::string, float> floats;
  void SetFloat(const std::string& property, float value) { floats[property] = value; }
  float GetFloat(const std::string& property) const {
    auto it = floats.find(property);
    return it == floats.end() ? 0.0f : it->second;
  }
};

// How a scene's sprite is drawn on the interface (docs/scenes.md "Sprites"): its colour fills the
// image's rectangle with rounded corners and an outline, and an optional picture (an icon) sits
// in a part of that rectangle, over a disc of its own when `picture_back` is visible. A sprite
// may show a model of the pack instead, turning, as a little stage of its own.
struct SpriteStyle {
  float corner = 0.0f;                 // corner radius, a fraction of the shorter side (0.5: pill)
  Color border{0, 0, 0, 0};            // the outline's colour; invisible by default
  std::string picture;                 // the picture's file as the scene names it
  std::shared_ptr<Texture> icon;       // that picture, decoded when the scene loads
  glm::vec4 picture_rect{0, 0, 1, 1};  // x, y (from the top left), width, height: fractions
  Color picture_color{1, 1, 1, 1};     // multiplies the picture (icons are white)
  Color picture_back{0, 0, 0, 0};      // a disc behind the picture
  std::string model;                   // a model of the pack shown instead of a picture
  float turn_degrees_per_second = 0.0f;
};

struct Sprite {
  std::string name;
  Color color;                       // a flat sprite from scene data
  std::shared_ptr<Texture> texture;  // or a picture made at run time
  SpriteStyle style;
  glm::vec2 rect_origin{0.0f}, rect_size{0.0f};
  glm::vec2 pivot{0.5f};
  float pixels_per_unit = 100.0f;
  static std::shared_ptr<Sprite> create(std::shared_ptr<Texture> texture, glm::vec2 origin,
                                        glm::vec2 size, glm::vec2 pivot, float pixels_per_unit);
};

// One of a model's parts (named after its source material) drawn with a scene material instead.
struct MaterialOverride {
  std::string part;
  std::shared_ptr<Material> material;
  static void describe(StructBuilder<MaterialOverride>& s);
};

// A mesh drawn with a material: a box, sphere, cylinder or plane of `size`, or, when `model`
// names one of content/models/models.json, that model at its own size (centred on the object;
// `size` and `material` are then unused, `overrides` repaint some of its parts, and `offset` and
// `euler` place it on its object).
class MeshRenderer : public Component {
 public:
  static constexpr const char* kTypeName = "MeshRenderer";
  MeshRenderer() : Component(Steps::None) {}
  std::string mesh = "box";
  glm::vec3 size{1.0f};
  std::shared_ptr<Material> material;
  std::string model;
  std::vector<MaterialOverride> overrides;
  // Where the model sits on its object, in the object's own frame: a person whose object stands
  // at its feet is lifted by half its height; a model turned against its collider is turned here.
  glm::vec3 offset{0.0f};
  glm::vec3 euler{0.0f};  // degrees, applied like an object's own
  static void describe(TypeBuilder<MeshRenderer>& t);
};

class SpriteRenderer : public Component {
 public:
  static constexpr const char* kTypeName = "SpriteRenderer";
  SpriteRenderer() : Component(Steps::None) {}
  std::shared_ptr<Sprite> sprite;
  Color color;
  static void describe(TypeBuilder<SpriteRenderer>& t);
};

class Camera : public Component {
 public:
  static constexpr const char* kTypeName = "Camera";
  Camera() : Component(Steps::None) {}
  float fieldOfView = 60.0f;
  int depth = 0;
  static void describe(TypeBuilder<Camera>& t);
};

class Light : public Component {
 public:
  static constexpr const char* kTypeName = "Light";
  Light() : Component(Steps::None) {}
  // Directional: the sun or main light, shining along the object's forward axis and casting
  // shadows; Point: a lamp lighting `range` metres around it; Spot: a point light within
  // `spotAngle` degrees of the object's forward axis.
  enum class Type { Directional, Point, Spot };
  Type type = Type::Directional;
  Color color;
  float intensity = 1.0f;
  float range = 10.0f;
  float spotAngle = 60.0f;
  static void describe(TypeBuilder<Light>& t);
};

// The running engine's skybox material (one per scene, from scene data; none in a new run).
std::shared_ptr<Material>& skybox_material();

}  // namespace engine
