#pragma once
// What the automation port holds of the touch input. The window writes every axis from the
// person's keyboard, mouse and touches each frame, which would put an axis the port set back to
// rest before the game read it; so what the port holds is written again after the person's input,
// each frame, until the port lets go (an axis set back to 0, a key released) or the run restarts.
#include <map>
#include <nlohmann/json.hpp>
#include <string>

namespace cafe_app {

class InputHolds {
 public:
  // Takes in an answered request: an "axis" or "key" the session accepted holds or lets go.
  void note(const nlohmann::json& request, const nlohmann::json& reply);
  // Writes what is held into the touch input, over what the person's input wrote.
  void apply() const;
  void clear();
  bool empty() const { return axes_.empty() && keys_.empty(); }

 private:
  std::map<std::string, float, std::less<>> axes_;
  std::map<std::string, bool, std::less<>> keys_;  // held ones only
};

}  // namespace cafe_app
