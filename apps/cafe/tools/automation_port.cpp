#include "apps/cafe/tools/automation_port.hpp"

#include <fcntl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <iterator>
#include <stdexcept>

#include "apps/automation/protocol/protocol_util.hpp"
#include "apps/automation/protocol/request_line.hpp"
#include "apps/automation/session/runner.hpp"
#include "apps/cafe/input/input_holds.hpp"
#include "platform/engine/core/engine.hpp"
#include "platform/engine/core/object.hpp"
#include "platform/engine/core/regular_files.hpp"

namespace cafe_app {
namespace {

using nlohmann::json;
using runner::Refusal;

bool same_token(const std::string& a, const std::string& b) {
  // Compared in full whatever the first difference, so the time taken tells nothing.
  unsigned char diff = a.size() == b.size() ? 0 : 1;
  for (std::size_t i = 0; i < a.size(); ++i) {
    diff |= static_cast<unsigned char>(a[i] ^ (i < b.size() ? b[i] : 0));
  }
  return diff == 0;
}

// Writes the token beside the player's data, readable by the player's account only. It is
// written under a private name and renamed, so a reader never sees half a token.
std::string write_token_file(const std::filesystem::path& file, const std::string& token) {
  std::error_code ec;
  std::filesystem::create_directories(file.parent_path(), ec);
  std::filesystem::path temporary = file;
  temporary += ".new-" + std::to_string(::getpid());
  std::filesystem::remove(temporary, ec);
  const int fd =
      ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd < 0) return std::strerror(errno);
  const std::string text = token + "\n";
  const bool written = ::fchmod(fd, 0600) == 0 &&
                       ::write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
  const std::string why = written ? "" : std::strerror(errno);
  ::close(fd);
  if (!written) {
    std::filesystem::remove(temporary, ec);
    return why;
  }
  std::filesystem::rename(temporary, file, ec);
  if (ec) {
    std::filesystem::remove(temporary, ec);
    return ec.message();
  }
  return "";
}

}  // namespace

std::string make_automation_token() {
  unsigned char bytes[16];
  std::size_t got = 0;
  while (got < sizeof bytes) {
    const ssize_t n = ::getrandom(bytes + got, sizeof bytes - got, 0);
    if (n < 0) {
      if (errno == EINTR) continue;
      throw std::runtime_error(std::string("no random source for the automation token: ") +
                               std::strerror(errno));
    }
    got += static_cast<std::size_t>(n);
  }
  static const char* digits = "0123456789abcdef";
  std::string token;
  for (unsigned char b : bytes) {
    token += digits[b >> 4];
    token += digits[b & 15];
  }
  return token;
}

AutomationPort::TokenFile::TokenFile(std::filesystem::path path, const std::string& text)
    : file(std::move(path)), token(text), problem(write_token_file(file, token)) {}

AutomationPort::TokenFile::~TokenFile() {
  // A token left behind would only mislead: the next start makes a new one. Read without
  // blocking: whatever now lies in the file's place cannot hold up the quit.
  std::string problem;
  const auto written = engine::read_regular_file(file, 4096, problem);
  if (written && *written == token + "\n") {
    std::error_code ec;
    std::filesystem::remove(file, ec);
  }
}

AutomationPort::AutomationPort(int port, const std::filesystem::path& data_folder,
                               runner::Session& session, LineServerLimits limits)
    : session_(session),
      token_(make_automation_token()),
      token_file_(data_folder / "automation.token", token_),
      server_(port, limits) {}

AutomationPort::~AutomationPort() = default;

std::size_t AutomationPort::pending_waits() const {
  std::size_t n = 0;
  for (const auto& [id, client] : clients_) n += client.waits.size();
  return n;
}

void AutomationPort::serve(double dt) {
  for (auto id : server_.take_gone()) clients_.erase(id);
  if (!session_.finished()) advance_waits(dt);
  for (auto& line : server_.poll()) {
    if (session_.finished()) break;
    // A client dropped earlier in this poll (its replies piled up) is not served further.
    if (!server_.connected(line.client)) continue;
    answer(line.client, clients_[line.client], line.text);
  }
  // Pending waits die with their client: nothing is kept for a connection that is gone.
  for (auto id : server_.take_gone()) clients_.erase(id);
  for (auto id : server_.client_ids()) clients_.try_emplace(id);
  for (auto it = clients_.begin(); it != clients_.end();) {
    Client& client = it->second;
    client.age += dt;
    if (!client.greeted && client.age > kHelloSeconds) server_.close(it->first);
    if (!server_.connected(it->first)) {
      it = clients_.erase(it);
    } else {
      ++it;
    }
  }
  server_.take_gone();
}

void AutomationPort::answer(LineServer::ClientId id, Client& client, const std::string& line) {
  // Bounded like every request: a line nested too deep is never built, so copying its id cannot
  // exhaust the stack; the session's refusal says why.
  json request(json::value_t::discarded);
  try {
    request = runner::parse_request(line);
  } catch (const Refusal&) {
  }
  const bool is_hello = request.is_object() && request.contains("cmd") && request["cmd"] == "hello";
  if (is_hello || !client.greeted) {
    const bool good = is_hello && request.contains("token") && request["token"].is_string() &&
                      same_token(request["token"].get<std::string>(), token_);
    json reply = good ? json{{"ok", true}, {"hello", "cafe"}}
                      : runner::refusal_reply(
                            runner::RefusalCode::NotGreeted,
                            "the first request must be {\"cmd\":\"hello\",\"token\":\"...\"} "
                            "with the token from " +
                                token_file_.file.string());
    if (request.is_object() && request.contains("id")) reply["id"] = request["id"];
    server_.send(id, runner::reply_line(reply));
    if (!good) {
      server_.close(id);
      return;
    }
    client.greeted = true;
    server_.trust(id);
    return;
  }
  if (take_wait(id, client, request)) return;
  const json reply = session_.handle_line(line);
  if (holds_) holds_->note(request, reply);
  server_.send(id, runner::reply_line(reply));
}

bool AutomationPort::take_wait(LineServer::ClientId id, Client& client, const json& request) {
  std::optional<runner::Wait> wait;
  try {
    // Timed by the window's real frames; the arguments are checked as cafe-sim checks them.
    wait = runner::Wait::from_request(request, runner::Wait::Clock{});
    if (!wait) return false;
    if (client.waits.size() >= kMaxWaitsPerClient) {
      throw Refusal(runner::RefusalCode::TooManyWaits, "too many waits pending: at most " +
                                                           std::to_string(kMaxWaitsPerClient) +
                                                           " per connection");
    }
  } catch (const Refusal& e) {
    json reply = runner::refusal_reply(e.code(), e.what());
    if (request.contains("id")) reply["id"] = request["id"];
    server_.send(id, runner::reply_line(reply));
    return true;
  }
  if (auto reply = wait->over(session_)) {
    server_.send(id, runner::reply_line(*reply));
    return true;
  }
  client.waits.push_back(std::move(*wait));
  return true;
}

void AutomationPort::advance_waits(double dt) {
  for (auto& [id, client] : clients_) {
    for (auto it = client.waits.begin(); it != client.waits.end();) {
      it->count_frame(dt);
      if (auto reply = it->over(session_)) {
        server_.send(id, runner::reply_line(*reply));
        it = client.waits.erase(it);
      } else {
        ++it;
      }
    }
  }
}

}  // namespace cafe_app
