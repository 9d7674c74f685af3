// The interface's look beyond flat quads: rounded panels and buttons, and the faces texts use
// (content/interface.json names them: a playful face for titles beside the plain one).
#include <glm/gtc/type_ptr.hpp>
#include <nlohmann/json.hpp>

#include "apps/cafe/render/renderer.hpp"
#include "platform/engine/data/json_limits.hpp"

namespace cafe_app {

// Size and radius are both scaled by ui_scale_, so the shader gets them in one unit: at scale 2 a
// radius of 8 arrives as 16. glUniform writes to the program in use, hence glUseProgram first.
void Renderer::draw_rounded(const Rect& rect, glm::vec4 color, float radius, glm::vec4 border) {
  glUseProgram(ui_program_);
  glUniform2f(glGetUniformLocation(ui_program_, "u_size"), rect.w * ui_scale_, rect.h * ui_scale_);
  glUniform1f(glGetUniformLocation(ui_program_, "u_radius"), radius * ui_scale_);
  draw_quad(rect, color, 4, 0, glm::vec2(0.0f), glm::vec2(1.0f), border);
}

// Returns one message per problem, empty when all went well. An unusable file ends the load with
// face_files_ untouched; a bad entry is only skipped, so the other faces still register.
std::vector<std::string> Renderer::load_faces(const std::filesystem::path& content) {
  std::vector<std::string> problems;
  const auto file = content / "interface.json";
  std::string problem;
  auto text = engine::read_content_file(file, problem);
  if (!text) return {file.string() + ": " + problem};
  // With exceptions off, malformed JSON yields a discarded value, which fails the is_object test
  // below.
  const auto doc = nlohmann::json::parse(*text, nullptr, false);
  if (!doc.is_object() || !doc.contains("fonts") || !doc["fonts"].is_object())
    return {file.string() + ": must hold {\"fonts\": {\"Face\": \"file\"}}"};
  for (const auto& [face, name] : doc["fonts"].items()) {
    if (!name.is_string()) {
      problems.push_back(file.string() + ": font '" + face + "' must be a file name");
      continue;
    }
    const auto path = content / name.get<std::string>();
    // With an error code, a failed lookup reads as a missing file instead of throwing.
    std::error_code ec;
    if (!std::filesystem::is_regular_file(path, ec)) {
      problems.push_back(file.string() + ": font '" + face + "': " + path.string() + " is missing");
      continue;
    }
    face_files_[face] = path.string();
  }
  return problems;
}

}  // namespace cafe_app
