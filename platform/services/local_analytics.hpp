#pragma once
// The local analytics SDK: every event goes into the engine's trace (kind "analytics") and, while a
// data folder is open, into folder/analytics.jsonl as one JSON object per line:
//   {"session":"5f0c...","ts":"2024-05-01T12:00:00.123Z","type":"design","id":"MainMenu:RateUs:1"}
// The main thread only queues the line; a writer thread appends it, so a slow disk never stalls a
// frame. close() (the runner calls it at quit and before a restart) writes everything queued.
// The file must be a regular file (a FIFO, a device or a folder there is refused without
// blocking); each batch of lines is written whole or not at all, and a line torn by an earlier
// run is dropped when the file is opened. A file that cannot be written is reported once in the
// log and the game goes on.
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <mutex>
#include <nlohmann/json.hpp>
#include <string>
#include <thread>

#include "platform/services/analytics_sdk.hpp"

namespace services {

class LocalAnalytics : public AnalyticsSdk {
 public:
  static LocalAnalytics& instance();

  // Starts appending to data_folder/analytics.jsonl (the folder is created when missing); an
  // earlier open folder is closed first. A new session id starts with every open.
  static void open(const std::filesystem::path& data_folder);
  // Writes every queued line and stops the writer. False when a line could not be written since
  // the last open (the file could not be opened or the disk refused a write).
  static bool close();
  // Blocks until every line queued so far is written (tests, the runner's checkpoints).
  static bool flush();
  static bool is_open();
  // The current session's id; a session ends with end_session() and the next event starts another.
  static std::string session_id();

  void initialize() override;
  void design_event(std::string_view event_id) override;
  void progression_event(ProgressionStatus status, std::string_view progression1,
                         std::string_view progression2, int score) override;
  void ad_event(AnalyticsAdAction action, AnalyticsAdType type, std::string_view sdk_name,
                std::string_view placement) override;
  void end_session() override;

  ~LocalAnalytics() override;

 private:
  LocalAnalytics() = default;
  void record(nlohmann::json event);
  void writer_loop(std::filesystem::path file);
  bool stop_writer();
  bool wait_written();

  // Main thread only.
  std::string session_;

  // Shared with the writer.
  std::mutex mutex_;
  std::condition_variable wake_;
  std::condition_variable written_;
  std::deque<nlohmann::json> queue_;
  std::uint64_t queued_ = 0;
  std::uint64_t done_ = 0;
  bool stopping_ = false;
  bool failed_ = false;
  std::thread writer_;
};

}  // namespace services
