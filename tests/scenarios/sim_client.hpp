#pragma once
// Drives cafe-sim as a child process the way a tester does: JSON requests on its stdin, one
// reply line each from its stdout.
//
//   cafe_test::SimClient sim;                       // fresh data folder, the shipped content
//   sim.frames(60);
//   auto lobby = sim.get("LobbyPanel");             // {"ok":true,"active":...}
//   sim.press("MainMenuGame.OnLevelClick", 3);
//   auto events = sim.events(0)["events"];
//
// The binary comes from $CAFE_SIM, the content from $CAFE_CONTENT (CTest sets both).
#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

namespace cafe_test {

inline bool ok(const nlohmann::json& reply) {
  return reply.value("ok", false);
}

std::filesystem::path sim_binary();
std::filesystem::path sim_content();

// A fresh, empty folder under the temporary directory, removed when the object goes.
class TempFolder {
 public:
  TempFolder();
  ~TempFolder();
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;
  const std::filesystem::path& path() const { return path_; }
  // Writes a file in the folder and returns its path.
  std::filesystem::path write(const std::string& name, const std::string& contents) const;

 private:
  std::filesystem::path path_;
};

// What a finished cafe-sim printed.
struct SimResult {
  int exit_code = -1;  // -1 when it did not exit normally
  std::string out, err;
};

// Runs cafe-sim with `args` (nothing added) and `input` on stdin to the end.
SimResult run_sim(const std::vector<std::string>& args, const std::string& input = "",
                  std::chrono::seconds timeout = std::chrono::seconds(120));

class SimClient {
 public:
  struct Options {
    std::optional<std::filesystem::path> content;  // default: sim_content()
    std::optional<std::filesystem::path> data;     // default: a fresh folder owned by the client
    std::optional<std::string> settings_json;      // written to a file passed as --settings
    std::uint64_t seed = 1;
    std::vector<std::string> extra_args;
    std::chrono::seconds reply_timeout{120};
  };

  SimClient();
  explicit SimClient(Options options);
  // Quits the run if it is still going and waits for the process.
  ~SimClient();
  SimClient(const SimClient&) = delete;
  SimClient& operator=(const SimClient&) = delete;

  // One request, one reply. Throws std::runtime_error when cafe-sim stops answering.
  nlohmann::json send(const nlohmann::json& request);
  // A raw line (for malformed requests); the reply parsed.
  nlohmann::json send_line(const std::string& line);

  nlohmann::json frames(int n);
  nlohmann::json seconds(double s);
  nlohmann::json get(const std::string& object);
  nlohmann::json press(const std::string& op);
  nlohmann::json press(const std::string& op, const nlohmann::json& arg);
  nlohmann::json click(const std::string& object);
  nlohmann::json call(const std::string& component, const std::string& op,
                      const nlohmann::json& arg = nullptr, const std::string& object = "");
  nlohmann::json field(const std::string& component, const std::string& name,
                       const std::string& object = "");
  nlohmann::json set_field(const std::string& component, const std::string& name,
                           const nlohmann::json& value, const std::string& object = "");
  nlohmann::json static_value(const std::string& name);
  nlohmann::json set_static(const std::string& name, const nlohmann::json& value);
  nlohmann::json pref(const std::string& key);
  nlohmann::json set_pref(const std::string& key, int value);
  nlohmann::json until_active(const std::string& object, bool active, double timeout = 10);
  nlohmann::json until_scene(const std::string& scene, double timeout = 10);
  // "Cafe" loaded at a level index the way the menu hands it over (MainMenuGame.WhichLevelLoad);
  // returns once the scene is there. Throws std::runtime_error when it cannot.
  void load_level(int index);
  nlohmann::json events(std::uint64_t since = 0);
  // The events since `since` of one kind.
  std::vector<nlohmann::json> events_of(const std::string& kind, std::uint64_t since = 0);

  // Sends quit (when still running) and returns the exit code.
  int quit();
  // Waits for the process to end by itself (the game quit) and returns the exit code; -1 when it
  // was still running at the timeout (it is killed then).
  int wait_exit(std::chrono::seconds timeout = std::chrono::seconds(60));
  bool running() const { return pid_ > 0; }
  const std::filesystem::path& data_folder() const { return data_; }
  // What cafe-sim wrote to stderr so far (after it exited: everything).
  std::string stderr_text() const;

 private:
  std::string read_line();
  void write_line(const std::string& line);

  Options options_;
  std::optional<TempFolder> owned_data_;
  std::optional<TempFolder> scratch_;
  std::filesystem::path data_;
  pid_t pid_ = -1;
  int to_child_ = -1, from_child_ = -1;
  std::filesystem::path stderr_file_;
  std::string buffer_;
  int exit_code_ = -1;
};

}  // namespace cafe_test
