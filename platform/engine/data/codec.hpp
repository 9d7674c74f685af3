#pragma once
// JSON for field values: scene files write them, the automation protocol reads and writes them.
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "platform/engine/components/rendering.hpp"
#include "platform/engine/core/reflect.hpp"

namespace engine {

struct DecodeContext {
  // Finds the object a reference text names (an id in scene files, a path in the protocol).
  std::function<SceneObject*(const std::string&)> object;
  std::function<std::shared_ptr<Material>(const std::string&)> material;
  std::function<std::shared_ptr<Sprite>(const std::string&)> sprite;
  std::vector<std::string> errors;
  // Bound calls to check once every component of the scene exists.
  std::vector<std::pair<std::string, const BoundCall*>> calls;
};

// Sets the value at `address`; problems are added to ctx.errors, prefixed with `where`.
void decode_value(const FieldType& type, void* address, const nlohmann::json& value,
                  DecodeContext& ctx, const std::string& where);
// References are written as the target's path (null when empty).
nlohmann::json encode_value(const FieldType& type, const void* address);

nlohmann::json encode_color(const Color& c);
bool decode_color(const nlohmann::json& j, Color& c);
bool decode_vec3(const nlohmann::json& j, glm::vec3& v);
bool decode_arg(const nlohmann::json& j, OpArg& arg);
nlohmann::json encode_arg(const OpArg& arg);
const char* kind_name(FieldKind k);

// Checks that a bound call names an operation its target can run; returns the problem or "".
std::string check_call(const BoundCall& call);

}  // namespace engine
