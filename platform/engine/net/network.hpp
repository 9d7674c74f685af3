#pragma once
// Transfers over HTTP: a GET that a sequence waits on, a picture download decoded into a texture
// of its own, and a GET that nobody waits for.
//
//   auto request = engine::Network::get(url);
//   co_await request.wait();
//   if (!request->network_error && request->response_code == 200) use(request->body);
//
// Transfers run side by side on the engine's network worker (libcurl; the browser's fetch on the
// web). Their results are written on the main thread, in the frame step's first phase, through the
// engine's queue, so game code reads them without locks and never inside the call that started
// them. Every transfer has timeouts and a cap on its body, and only http and https addresses are
// fetched: anything else, and every transfer while the device is offline, completes with a network
// error.
//
// On the game's clock (scripted runs, set_game_clock): a transfer started at engine real time t
// is answered at the first frame at or after t + latency, and that frame waits for the real
// transfer to finish (or time out) first, so a script sees the same answers at the same frames
// on any machine, however fast the machine or slow the server.
#include <atomic>
#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/engine/components/rendering.hpp"
#include "platform/engine/core/sequence.hpp"

namespace engine {

class Engine;

struct TransferLimits {
  double connect_seconds = 10.0;
  double total_seconds = 30.0;
  std::size_t max_body_bytes = std::size_t{1} << 20;
  int max_redirects = 5;
  // Pictures only: larger pictures are refused before they are decoded.
  int max_width = 2048;
  int max_height = 2048;
  // Pictures only: a decoded picture larger than this is scaled down to fit before it is kept,
  // so no kept picture holds more than keep_width x keep_height x 4 bytes.
  int keep_width = 512;
  int keep_height = 512;
};

// The decoded pictures a NetworkService hands out and that are still alive hold at most
// kPictureBudgetBytes in all; a picture that would go past it is refused ("the pictures held
// already take ..."), and the bytes come back when a texture is freed.
inline constexpr std::size_t kPictureBudgetBytes = std::size_t{64} << 20;

// Counts the bytes of the textures it holds out, from any thread; see kPictureBudgetBytes.
class PictureBudget : public std::enable_shared_from_this<PictureBudget> {
 public:
  // Made with std::make_shared: the textures it hands out keep it alive.
  explicit PictureBudget(std::size_t limit) : limit_(limit) {}
  // The same pixels in a texture that gives its bytes back when freed; null (with `why` set)
  // when they would take the budget past its limit.
  std::shared_ptr<Texture> hold(std::shared_ptr<Texture> picture, std::string* why);
  std::size_t held() const { return held_.load(); }
  void set_limit(std::size_t limit) { limit_.store(limit); }

 private:
  std::atomic<std::size_t> held_{0};
  std::atomic<std::size_t> limit_;
};

// A picture no larger than width x height: the same texture when it fits, else a copy scaled
// down to fit (each new pixel the average of the pixels it covers), keeping the aspect ratio.
std::shared_ptr<Texture> fit_picture(std::shared_ptr<Texture> picture, int width, int height);

// What a transport keeps of a downloaded picture: decoded within the limits, scaled down to the
// kept size, and held within the budget (when there is one); null with `why` set otherwise.
std::shared_ptr<Texture> decode_kept_picture(std::string_view bytes, const TransferLimits& limits,
                                             PictureBudget* budget, std::string* why);

// Text answers (the cross-promotion feed) are small; pictures may be larger.
inline constexpr TransferLimits kTextLimits{};
inline constexpr TransferLimits kPictureLimits{10.0, 60.0, std::size_t{4} << 20, 5, 2048, 2048};
// Nobody reads a fire-and-forget answer, so little of it is accepted.
inline constexpr TransferLimits kSendLimits{10.0, 30.0, std::size_t{64} << 10, 5, 0, 0};

struct WebResult {
  bool done = false;
  // No usable answer: a refused address, offline, no connection, a timeout, a body over the cap.
  bool network_error = false;
  // An answer whose code is outside 200..299.
  bool http_error = false;
  int response_code = 0;  // 0 without an answer
  std::string body;
  std::string error;  // why it failed, printable (safe for the log)
};

struct PictureResult {
  bool done = false;
  bool network_error = false;
  bool http_error = false;
  // The answer is not a PNG or JPEG picture, or it is larger than the limits allow.
  bool picture_error = false;
  int response_code = 0;
  std::shared_ptr<Texture> texture;  // set only when every flag is clear
  std::string error;
  bool ok() const { return done && !network_error && !http_error && !picture_error && texture; }
};

// A result that fills in later. Copies share it; a sequence waits on it with co_await wait().
template <class Result>
class Pending {
 public:
  explicit Pending(std::shared_ptr<Result> result) : result_(std::move(result)) {}
  bool done() const { return result_->done; }
  const Result& operator*() const { return *result_; }
  const Result* operator->() const { return result_.get(); }
  WaitUntil wait() const {
    return WaitUntil{[r = result_] { return r->done; }};
  }

 private:
  std::shared_ptr<Result> result_;
};

using WebRequest = Pending<WebResult>;
using PictureRequest = Pending<PictureResult>;

// The engine's transfers. One per engine (Engine::network()); destroying it stops its worker,
// drops the transfers in flight and delivers nothing more.
class NetworkService {
 public:
  explicit NetworkService(Engine& engine);
  ~NetworkService();
  NetworkService(const NetworkService&) = delete;
  NetworkService& operator=(const NetworkService&) = delete;

  WebRequest get(std::string_view url, const TransferLimits& limits = kTextLimits);
  PictureRequest get_picture(std::string_view url, const TransferLimits& limits = kPictureLimits);
  void send(std::string_view url, const TransferLimits& limits = kSendLimits);

  // Transfers started and not yet handed to the main-thread queue. Tests wait for 0 (in real
  // time, without stepping frames) so that network delays never count as game time.
  int in_flight() const { return in_flight_.load(); }

  // Answers transfers on the game's clock after `latency_seconds` of engine real time (the
  // frames' clock); nullopt answers them as they arrive (the interactive window). Applies to
  // transfers started from now on.
  void set_game_clock(std::optional<double> latency_seconds) { game_clock_ = latency_seconds; }
  std::optional<double> game_clock() const { return game_clock_; }

  // The bytes of decoded pictures from this service still alive, and their bound (tests lower it).
  std::size_t picture_bytes_held() const { return picture_budget_->held(); }
  void set_picture_budget(std::size_t bytes) { picture_budget_->set_limit(bytes); }

  // One transfer on its way (network_transfer.hpp); the transport's own worker.
  struct Job;
  struct Worker;

 private:
  void start(std::unique_ptr<Job> job);
  // Hands a job to the transport (network_curl.cpp on the desktop, the browser's fetch on the
  // web), which starts its worker with the first one.
  void submit(std::unique_ptr<Job> job);
  Engine& engine_;
  std::uint64_t transfers_ = 0;  // handed to a transport so far (a replay numbers answers so)
  std::optional<double> game_clock_;
  std::atomic<int> in_flight_{0};
  std::shared_ptr<PictureBudget> picture_budget_ =
      std::make_shared<PictureBudget>(kPictureBudgetBytes);
  std::unique_ptr<Worker> worker_;  // started with the first transfer
};

// The facade game code calls, on the running engine.
struct Network {
  static WebRequest get(std::string_view url);
  static PictureRequest get_picture(std::string_view url);
  static void send(std::string_view url);
  // An http or https address with a host, made only of printable ASCII: the only addresses
  // fetched.
  static bool fetchable(std::string_view url);
};

// Outside text made safe for the log and the trace: quoted, with quotes, backslashes and every
// byte outside printable ASCII escaped, and cut after `max_bytes` bytes of input.
std::string printable(std::string_view text, std::size_t max_bytes = 200);

// Decodes a PNG or JPEG picture into RGBA rows; null (with `error` set) when the bytes are not
// such a picture or it exceeds the limits. Exposed for the fuzz target and tests.
std::shared_ptr<Texture> decode_picture(std::string_view bytes, int max_width, int max_height,
                                        std::string* error = nullptr);

}  // namespace engine
