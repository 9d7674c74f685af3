// The network layer against a real HTTP server on 127.0.0.1: answers, refusals, caps, timeouts,
// pictures, side-by-side transfers and a clean stop when the engine goes away.
#include "platform/engine/net/network.hpp"

#include <arpa/inet.h>
#include <httplib.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <mutex>
#include <thread>

#include "platform/engine/core/trace.hpp"
#include "tests/support/pictures.hpp"
#include "tests/support/test_engine.hpp"

namespace {

using engine::Network;
using engine::TransferLimits;

using cafe_test::gradient_picture;

// A loopback server whose handlers the test sets; "held" handlers block until released.
class LoopbackServer {
 public:
  LoopbackServer() {
    // One request per connection: a kept-alive connection would hold up stop() for seconds.
    server_.set_keep_alive_max_count(1);
    // Binding happens before the thread starts, so the port is known by the time url() can be
    // called. The system picks a free one, which lets test runs go on side by side.
    port_ = server_.bind_to_any_port("127.0.0.1");
    thread_ = std::thread([this] { server_.listen_after_bind(); });
    // stop() is lost on a server that has not started listening yet.
    while (!server_.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  // The order matters: a handler still blocked in hold() would keep the server from finishing, and
  // join() would then wait forever.
  ~LoopbackServer() {
    release();
    server_.stop();
    thread_.join();
  }
  httplib::Server& server() { return server_; }
  // The path must bring its own leading slash, as it is put straight after the port.
  std::string url(const std::string& path) const {
    return "http://127.0.0.1:" + std::to_string(port_) + path;
  }
  // The lookup inserts a zero for a path that was never counted, which is why this method is not
  // const.
  int hits(const std::string& path) {
    std::lock_guard lock(mutex_);
    return hits_[path];
  }
  void count(const std::string& path) {
    std::lock_guard lock(mutex_);
    ++hits_[path];
  }
  // Blocks the calling handler until release().
  void hold() {
    // One condition variable serves both directions: the handler announces that it has arrived,
    // then waits to be let go. Waiting gives up the mutex, so other handlers and the test can go
    // on.
    std::unique_lock lock(mutex_);
    ++holding_;
    changed_.notify_all();
    changed_.wait(lock, [&] { return released_; });
    --holding_;
  }
  // Returns once at least n handlers are blocked at the same moment. It has no time limit, so the
  // requests must already be on their way.
  void wait_until_holding(int n) {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [&] { return holding_ >= n; });
  }
  void release() {
    std::lock_guard lock(mutex_);
    released_ = true;
    changed_.notify_all();
  }

 private:
  httplib::Server server_;
  int port_ = 0;
  std::thread thread_;
  // Guards the hit counts, the holding count and the released flag, which the handler threads and
  // the test thread both use.
  std::mutex mutex_;
  std::condition_variable changed_;
  std::map<std::string, int> hits_;
  int holding_ = 0;
  // Goes from false to true once and is never reset, so after release() each later hold() returns
  // at once.
  bool released_ = false;
};

class NetworkTest : public cafe_test::EngineTest {
 protected:
  NetworkTest() {
    // The server is already listening here, but no test has its address yet, so the handlers are
    // in place before the first request.
    auto& s = http_.server();
    s.Get("/hello", [this](const httplib::Request& req, httplib::Response& res) {
      http_.count(req.path);
      res.set_content("hello there", "text/plain");
    });
    s.Get("/missing", [this](const httplib::Request& req, httplib::Response& res) {
      http_.count(req.path);
      // The error answer carries a body as well, so a test can see that the text of a 404 is still
      // delivered.
      res.status = 404;
      res.set_content("not here", "text/plain");
    });
    s.Get("/moved",
          [](const httplib::Request&, httplib::Response& res) { res.set_redirect("/hello"); });
    s.Get("/to-file", [](const httplib::Request&, httplib::Response& res) {
      res.set_redirect("file:///etc/passwd");
    });
    s.Get("/big", [](const httplib::Request&, httplib::Response& res) {
      // 5000 bytes with the length announced up front, so the cap can refuse it from the header
      // alone.
      res.set_content(std::string(5000, 'x'), "text/plain");
    });
    s.Get("/big-unannounced", [](const httplib::Request&, httplib::Response& res) {
      // Chunked: no length in advance, so only the running count can stop it.
      res.set_chunked_content_provider("text/plain", [](std::size_t, httplib::DataSink& sink) {
        std::string chunk(1000, 'y');
        // Five writes of 1000 bytes add up to the same 5000 as /big, so the two routes differ only
        // in how the length becomes known.
        for (int i = 0; i < 5; ++i) sink.write(chunk.data(), chunk.size());
        sink.done();
        return true;
      });
    });
    s.Get("/held", [this](const httplib::Request& req, httplib::Response& res) {
      // Counted before blocking, so the hit shows while the answer is still held back.
      http_.count(req.path);
      http_.hold();
      res.set_content("late", "text/plain");
    });
    s.Get("/picture.png", [](const httplib::Request&, httplib::Response& res) {
      res.set_content(gradient_picture(3, 2, false), "image/png");
    });
    s.Get("/picture.jpg", [](const httplib::Request&, httplib::Response& res) {
      res.set_content(gradient_picture(16, 8, true), "image/jpeg");
    });
    s.Get("/wide.png", [](const httplib::Request&, httplib::Response& res) {
      // A proper PNG one pixel wider than 2048, so its size is the only reason to refuse it.
      res.set_content(gradient_picture(2049, 1, false), "image/png");
    });
    s.Get("/not-a-picture", [](const httplib::Request&, httplib::Response& res) {
      // The transfer itself succeeds with code 200; only the decoding step can turn this body
      // down.
      res.set_content("GIF89a definitely not decoded here", "image/gif");
    });
  }

  engine::NetworkService& net() { return engine().network(); }

  // Steps frames until the condition holds, with real pauses so the worker can answer.
  template <class Pred>
  bool pump_until(Pred done) {
    // With a pause of 2 ms per frame this allows at least ten seconds before giving up. Callers
    // assert on the result, because reading an unfinished request would make no sense.
    for (int i = 0; i < 5000; ++i) {
      frames(1);
      // The condition is tested after a frame has run, since answers are handed over during
      // frames.
      if (done()) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return false;
  }

  std::vector<engine::TraceEvent> events(const std::string& kind) {
    std::vector<engine::TraceEvent> out;
    // Reads the trace from its beginning and keeps its order, so positions in the result reflect
    // the order in which events were recorded.
    for (auto& e : engine().trace().since(0))
      if (e.kind == kind) out.push_back(e);
    return out;
  }

  // As a member of the derived fixture it is destroyed before the base, so held handlers are let
  // go before an engine the base still owns is torn down.
  LoopbackServer http_;
};

TEST_F(NetworkTest, AnswersCarryCodeBodyAndFlags) {
  struct Case {
    const char* path;
    int code;
    bool http_error;
    const char* body;
  } cases[] = {
      {"/hello", 200, false, "hello there"},
      {"/missing", 404, true, "not here"},
      {"/moved", 200, false, "hello there"},  // redirects within http are followed
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    auto request = net().get(http_.url(c.path));
    EXPECT_FALSE(request.done()) << "a result never arrives inside the call";
    ASSERT_TRUE(pump_until([&] { return request.done(); }));
    EXPECT_FALSE(request->network_error);
    // The two flags are separate: a 404 is an answer from the server and sets only http_error,
    // while network_error means that no usable answer came.
    EXPECT_EQ(request->http_error, c.http_error);
    EXPECT_EQ(request->response_code, c.code);
    EXPECT_EQ(request->body, c.body);
  }
}

TEST_F(NetworkTest, OnlyHttpAndHttpsAddressesAreFetched) {
  // The check looks at the text alone. The scheme may be in capitals, the host must not be empty,
  // raw spaces, control characters, quotes and bytes above ASCII are refused, and 9000 letters
  // exceed the allowed length.
  struct Case {
    std::string url;
    bool fetchable;
  } cases[] = {
      {http_.url("/hello"), true},
      {"HTTPS://example.invalid/x?y=1", true},
      {"file:///etc/passwd", false},
      {"ftp://127.0.0.1/x", false},
      {"javascript:alert(1)", false},
      {"http:///no-host", false},
      {"http://", false},
      {"", false},
      {http_.url("/hello world"), false},
      {http_.url("/hello\n"), false},
      {http_.url("/a\"b"), false},
      {"http://127.0.0.1/\xc3\xa9", false},
      {"http://127.0.0.1/" + std::string(9000, 'a'), false},
  };
  for (const auto& c : cases) {
    // Some of these addresses hold line breaks or stray bytes, so the label in the test output is
    // escaped.
    SCOPED_TRACE(engine::printable(c.url));
    EXPECT_EQ(Network::fetchable(c.url), c.fetchable);
  }
  // A refused address is never contacted and reports a network error like any failure.
  auto refused = net().get("file:///etc/passwd");
  // Even a refusal that needs no network waits for a frame, so callers meet one order of events in
  // all cases.
  EXPECT_FALSE(refused.done());
  ASSERT_TRUE(pump_until([&] { return refused.done(); }));
  EXPECT_TRUE(refused->network_error);
  // Code 0 stands for no answer at all.
  EXPECT_EQ(refused->response_code, 0);
  EXPECT_TRUE(refused->body.empty());
  // Nor may a redirect lead out of http.
  auto redirected = net().get(http_.url("/to-file"));
  ASSERT_TRUE(pump_until([&] { return redirected.done(); }));
  // The server did reply here, with a redirect, yet the result counts as a network error because
  // the target was not followed.
  EXPECT_TRUE(redirected->network_error);
  EXPECT_TRUE(redirected->body.empty());
}

TEST_F(NetworkTest, BodiesOverTheCapAreRefused) {
  TransferLimits small;
  // 4096 lies below the 5000 bytes both routes send, and for the chunked one it is passed during
  // the fifth chunk.
  small.max_body_bytes = 4096;
  for (const char* path : {"/big", "/big-unannounced"}) {
    SCOPED_TRACE(path);
    auto request = net().get(http_.url(path), small);
    ASSERT_TRUE(pump_until([&] { return request.done(); }));
    EXPECT_TRUE(request->network_error);
    // The part received before the cap was hit is dropped, so a caller never sees a cut-off body.
    EXPECT_TRUE(request->body.empty());
    EXPECT_NE(request->error.find("larger than 4096 bytes"), std::string::npos) << request->error;
  }
  // The same answers pass under a cap they fit.
  auto fits = net().get(http_.url("/big-unannounced"));
  ASSERT_TRUE(pump_until([&] { return fits.done(); }));
  EXPECT_FALSE(fits->network_error);
  // All five chunks arrive joined into one body under the default limits.
  EXPECT_EQ(fits->body.size(), 5000u);
}

TEST_F(NetworkTest, ASlowAnswerTimesOutWithoutHoldingUpOthers) {
  TransferLimits impatient;
  impatient.total_seconds = 0.5;
  auto slow = net().get(http_.url("/held"), impatient);
  // Makes sure the slow transfer is really occupying a connection before the fast one starts;
  // otherwise the test would not show them overlapping.
  http_.wait_until_holding(1);
  auto fast = net().get(http_.url("/hello"));
  ASSERT_TRUE(pump_until([&] { return fast.done(); }));
  EXPECT_EQ(fast->body, "hello there");
  EXPECT_FALSE(slow.done()) << "the transfers run side by side";
  // Nothing releases the handler until the fixture is destroyed, so only the half-second limit can
  // end this transfer.
  ASSERT_TRUE(pump_until([&] { return slow.done(); }));
  EXPECT_TRUE(slow->network_error);
  EXPECT_EQ(slow->response_code, 0);
}

TEST_F(NetworkTest, ConnectionRefusedIsANetworkError) {
  // A port that was just free: bound, read and closed again without listening.
  int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  ASSERT_GE(fd, 0);
  // Zeroing leaves the port at 0, which asks the system to choose a free one during bind().
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  socklen_t length = sizeof address;
  // Reads back the port the system chose. It is in network byte order, hence the ntohs() below.
  ASSERT_EQ(::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length), 0);
  const int port = ntohs(address.sin_port);
  ::close(fd);
  auto request = net().get("http://127.0.0.1:" + std::to_string(port) + "/x");
  ASSERT_TRUE(pump_until([&] { return request.done(); }));
  EXPECT_TRUE(request->network_error);
  // No server answered, so there is no status that could count as an HTTP error.
  EXPECT_FALSE(request->http_error);
}

TEST_F(NetworkTest, OfflineTransfersFailWithoutContactingTheServer) {
  engine().set_reachability(engine::Reachability::NotReachable);
  auto request = net().get(http_.url("/hello"));
  // send() hands nothing back to wait on, so the server's hit count is what shows whether it went
  // out.
  net().send(http_.url("/hello"));
  ASSERT_TRUE(pump_until([&] { return request.done(); }));
  EXPECT_TRUE(request->network_error);
  EXPECT_EQ(http_.hits("/hello"), 0);
}

TEST_F(NetworkTest, PicturesDecodeIntoTexturesOfTheirOwn) {
  auto png = net().get_picture(http_.url("/picture.png"));
  auto jpg = net().get_picture(http_.url("/picture.jpg"));
  ASSERT_TRUE(pump_until([&] { return png.done() && jpg.done(); }));
  ASSERT_TRUE(png->ok()) << png->error;
  ASSERT_TRUE(jpg->ok()) << jpg->error;
  EXPECT_EQ(png->texture->width, 3);
  EXPECT_EQ(png->texture->height, 2);
  // Four bytes for each of the six pixels, 24 in all, with no padding between rows.
  ASSERT_EQ(png->texture->pixels.size(), 3u * 2u * 4u);
  // Pixel (2, 1) is (2, 1, 3, 255): rows come top first, RGBA.
  const std::uint8_t* p = &png->texture->pixels[(1 * 3 + 2) * 4];
  // The offset is (1 * 3 + 2) * 4 = 20, the last pixel of the picture. The bytes are turned into
  // ints so that a failure prints numbers and not characters.
  EXPECT_EQ((std::vector<int>{p[0], p[1], p[2], p[3]}), (std::vector<int>{2, 1, 3, 255}));
  EXPECT_EQ(jpg->texture->width, 16);
  EXPECT_EQ(jpg->texture->height, 8);
  // The JPEG is widened to four channels too. Its pixel values are not compared, because the
  // format is lossy.
  EXPECT_EQ(jpg->texture->pixels.size(), 16u * 8u * 4u);
  EXPECT_NE(png->texture, jpg->texture);
}

TEST_F(NetworkTest, PicturesThatCannotBeUsedReportWhy) {
  TransferLimits small = engine::kPictureLimits;
  // Only the byte cap differs from the normal picture limits, and 64 bytes is less than the JPEG
  // needs.
  small.max_body_bytes = 64;
  struct Case {
    const char* path;
    TransferLimits limits;
    // Exactly one flag is set in each row. The 404 has a text body that is no picture either, yet
    // it reports only the HTTP error.
    bool network_error, http_error, picture_error;
  } cases[] = {
      {"/wide.png", engine::kPictureLimits, false, false, true},
      {"/not-a-picture", engine::kPictureLimits, false, false, true},
      {"/missing", engine::kPictureLimits, false, true, false},
      {"/picture.jpg", small, true, false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    auto request = net().get_picture(http_.url(c.path), c.limits);
    ASSERT_TRUE(pump_until([&] { return request.done(); }));
    EXPECT_EQ(request->network_error, c.network_error);
    EXPECT_EQ(request->http_error, c.http_error);
    EXPECT_EQ(request->picture_error, c.picture_error);
    EXPECT_FALSE(request->texture);
    EXPECT_FALSE(request->ok());
    // The reason is filled in for all three kinds of failure, the HTTP error included.
    EXPECT_FALSE(request->error.empty());
  }
}

TEST_F(NetworkTest, SendReachesTheServerAndEveryTransferIsTraced) {
  net().send(http_.url("/hello"));
  // The line break and the quote in this address are there for the escaping check on the trace
  // below.
  auto refused = net().get("file:///x\n\"y");
  ASSERT_TRUE(pump_until([&] { return http_.hits("/hello") == 1 && refused.done(); }));
  // A second wait is needed because the server counts the hit before its answer has travelled
  // back, so the send may still be in flight at this point.
  ASSERT_TRUE(
      pump_until([&] { return net().in_flight() == 0 && events("http_done").size() == 2; }));
  auto started = events("http");
  // Starts are recorded in the order of the calls, the refused address included.
  ASSERT_EQ(started.size(), 2u);
  EXPECT_EQ(started[0].data["op"], "send");
  EXPECT_EQ(started[0].data["url"], http_.url("/hello"));
  EXPECT_EQ(started[1].data["op"], "get");
  // The refused address appears only escaped.
  EXPECT_EQ(started[1].data["url"], "\"file:///x\\x0a\\\"y\"");
  // Completions arrive in the order they finish: the refusal first, without waiting for a server.
  auto done = events("http_done");
  EXPECT_EQ(done[0].data["op"], "get");
  // A refusal is traced like any finished transfer, with code 0 and an added error entry.
  EXPECT_EQ(done[0].data["code"], 0);
  EXPECT_TRUE(done[0].data.contains("error"));
  EXPECT_EQ(done[1].data["op"], "send");
  EXPECT_EQ(done[1].data["code"], 200);
}

TEST_F(NetworkTest, DestroyingTheEngineStopsTransfersInFlight) {
  TransferLimits patient;
  patient.total_seconds = 600;  // only the stop can end it within the test's time
  auto request = net().get(http_.url("/held"), patient);
  // Without this wait the engine could be gone before the transfer had reached the server, and the
  // stop in mid-flight would go untested.
  http_.wait_until_holding(1);
  // Has to return while the handler is still blocked. The request handle is read afterwards, so it
  // must stay usable without the engine.
  engine_.reset();
  // The server is still holding the answer: the engine did not wait for it, and nothing was
  // delivered into the engine that is gone.
  EXPECT_FALSE(request.done());
  http_.release();
}

TEST_F(NetworkTest, OnTheGameClockAnswersArriveAtTheirFrameHoweverLongTheTransferTakes) {
  net().set_game_clock(0.1);  // six frames of 1/60 s
  auto quick = net().get(http_.url("/hello"));
  auto slow = net().get(http_.url("/held"));
  // No frame has run yet. The loop below then waits until only the held transfer is in flight: a
  // transfer leaves that count when it finishes, even if its answer has not been handed over.
  http_.wait_until_holding(1);
  while (net().in_flight() > 1) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  // Five frames are 5/60 s, about 0.083 s, just short of the 0.1 s delay.
  frames(5);
  EXPECT_FALSE(quick.done()) << "the quick answer came in real time but is not due yet";
  EXPECT_FALSE(slow.done());
  // The release must come from another thread, because the test thread is stuck inside the next
  // frame until the held answer arrives.
  std::thread server_answers([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    http_.release();
  });
  frames(1);  // due: this frame waits for the held transfer
  // Joined before the first ASSERT: a failed one returns early, and destroying a thread that is
  // still joinable ends the program.
  server_answers.join();
  ASSERT_TRUE(quick.done());
  EXPECT_EQ(quick->body, "hello there");
  ASSERT_TRUE(slow.done());
  EXPECT_EQ(slow->body, "late");
  EXPECT_EQ(events("http_done").size(), 2u);
}

// Pictures crafted against the installed decoder: refused with a reason before it sees them.
TEST(DecodePictureTest, HostileHeadersAreRefusedBeforeDecoding) {
  // The explicit length 7 keeps the zero bytes, at which a plain literal would be cut off. The
  // sixteen bytes of 255 that follow claim 16 * 255 = 4080 symbols.
  std::string dht = std::string("\xff\xd8\xff\xc4\x00\x13\x00", 7) + std::string(16, '\xff');
  // The pieces carry explicit lengths because they contain zero bytes. The last chunk claims
  // 2,147,483,647 bytes, while only 16 follow.
  std::string idat = std::string("\x89PNG\r\n\x1a\n", 8) +
                     std::string(
                         "\x00\x00\x00\x0dIHDR\x00\x00\x00\x04\x00\x00\x00\x04\x08\x06\x00\x00\x00"
                         "\x00\x00\x00\x00",
                         25) +
                     std::string("\x7f\xff\xff\xffIDAT", 8) + std::string(16, 'x');
  struct Case {
    const char* name;
    std::string bytes;
    // Part of the expected message, so a case passes only if the picture is refused for its own
    // defect and not for some other one.
    const char* reason;
  } cases[] = {
      {"JPEG Huffman table over 256 symbols", dht, "Huffman table"},
      {"PNG chunk longer than the file", idat, "chunk is longer"},
      {"empty", "", "empty"},
      {"PNG too large", gradient_picture(2049, 2, false), "larger than 2048x2048"},
      {"PNG data inflating far past its small header",
       cafe_test::bomb_png(64, 64, std::size_t{64} << 20), "inflates to more than its 64x64"},
      {"PNG data inflating past a header at the limit",
       cafe_test::bomb_png(2048, 2048, std::size_t{80} << 20), "inflates to more than"},
  };
  // For scale, a 64x64 RGBA picture inflates to 64 * (64 * 4 + 1) = 16,448 bytes, while its case
  // supplies 64 << 20, or 67,108,864.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::string why;
    EXPECT_FALSE(engine::decode_picture(c.bytes, 2048, 2048, &why));
    EXPECT_NE(why.find(c.reason), std::string::npos) << why;
  }
  // A real JPEG with ordinary tables still decodes, and so does data that fills its header.
  std::string why;
  // Four rows of four RGBA pixels plus one filter byte per row make 68 bytes, exactly what the
  // header calls for, so the inflation check must let it pass.
  auto exact = engine::decode_picture(cafe_test::bomb_png(4, 4, 4 * 4 * 4 + 4), 2048, 2048, &why);
  ASSERT_TRUE(exact) << why;
  EXPECT_EQ(exact->width, 4);
  auto jpeg = engine::decode_picture(gradient_picture(8, 8, true), 2048, 2048, &why);
  ASSERT_TRUE(jpeg) << why;
  EXPECT_EQ(jpeg->width, 8);
}

// Every picture the fuzzer kept (crafted headers, cut-off files, the corrupt JPEG stream that once
// made the decoder read state it had not cleared) decodes within the limits or is refused with a
// reason. Run under the sanitizer build, this replays the fuzzer's findings on every change.
TEST(DecodePictureTest, TheFuzzCorpusDecodesWithinTheLimitsOrIsRefused) {
  int pictures = 0;
  // The path is relative to the repository root. A missing folder throws, which fails the test.
  for (const auto& entry : std::filesystem::directory_iterator("fuzz/corpus/picture")) {
    SCOPED_TRACE(entry.path().filename().string());
    std::ifstream in(entry.path(), std::ios::binary);
    // The extra parentheses round the first argument keep the line from being read as a function
    // declaration.
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::string why;
    // The limits are 256 here, tighter than the 2048 used above, so larger corpus pictures take
    // the refusal path.
    auto texture = engine::decode_picture(bytes, 256, 256, &why);
    if (texture) {
      EXPECT_LE(texture->width, 256);
      EXPECT_EQ(texture->pixels.size(),
                static_cast<std::size_t>(texture->width) * texture->height * 4);
    } else {
      EXPECT_FALSE(why.empty());
    }
    ++pictures;
  }
  // Guards against an empty or thinned-out corpus folder, where the loop would pass with little or
  // nothing checked.
  EXPECT_GE(pictures, 7);
}

TEST(PrintableTest, EscapesEverythingOutsidePrintableAscii) {
  EXPECT_EQ(engine::printable("plain text"), "\"plain text\"");
  // Quotes and backslashes get a backslash in front; other bytes outside printable ASCII become \x
  // and two hex digits, so a line break is written \x0a and not \n.
  EXPECT_EQ(engine::printable("a\"b\\c\n\x1b[31m\xff"), "\"a\\\"b\\\\c\\x0a\\x1b[31m\\xff\"");
  // The second argument caps the text. The dots stand outside the closing quote, so they cannot be
  // mistaken for part of the text.
  EXPECT_EQ(engine::printable(std::string(10, 'z'), 4), "\"zzzz\"...");
}

}  // namespace
