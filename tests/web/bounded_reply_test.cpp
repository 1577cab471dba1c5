// Replies larger than an endpoint can need, from a loopback HTTPS server that sends what it
// is told: refused by size (an announced length before the body is read, a chunked body once
// it passes the endpoint's limit), and the message a reply shows cut between characters.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "reference_service.h"
#include "shell/gbk_chars.h"
#include "shell/shared_cookie_string.h"
#include "shell/code_pages.h"
#include "web/service_api.h"
#include "web/service_call.h"
#include "web_test_support.h"

namespace {

namespace service = web::service;

// With Length, the reply announces its size before the body. With Chunked, the size is known only
// as the body arrives.
enum class Framing { Length, Chunked };

// Each write sends at most 64 KiB, so `sent_` grows in steps and sending stops soon after a write
// fails.
constexpr std::size_t kPiece = 64 * 1024;

// Answers every request with `body`, framed as told, counting the body bytes it got out.
class ToldServer {
 public:
  // The server uses the test keys, answers any GET or POST path on loopback at a free port, and
  // listens on its own thread. The constructor waits up to 500 × 10 ms for it to start.
  ToldServer()
      : server_((testsupport::ReferenceService::keys_dir() + "/server.pem").c_str(),
                (testsupport::ReferenceService::keys_dir() + "/server.key").c_str()) {
    server_.set_keep_alive_timeout(1);
    auto answer = [this](const httplib::Request&, httplib::Response& res) { this->answer(res); };
    server_.Get(".*", answer);
    server_.Post(".*", answer);
    port_ = server_.bind_to_any_port("127.0.0.1");
    thread_ = std::thread([this] { server_.listen_after_bind(); });
    for (int i = 0; i < 500 && !server_.is_running(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  ~ToldServer() {
    server_.stop();
    thread_.join();
  }
  std::string origin() const { return "https://127.0.0.1:" + std::to_string(port_); }

  // The body is swapped under the lock as a shared pointer, so a reply already being sent keeps
  // the body it started with. `sent_` restarts from zero.
  void tell(std::string body, Framing framing) {
    std::lock_guard lock(mutex_);
    body_ = std::make_shared<const std::string>(std::move(body));
    framing_ = framing;
    sent_ = 0;
  }
  std::size_t sent() const { return sent_.load(); }

 private:
  // The body and framing are copied under the lock, and the body is then sent without holding it.
  void answer(httplib::Response& res) {
    std::shared_ptr<const std::string> body;
    Framing framing;
    {
      std::lock_guard lock(mutex_);
      body = body_;
      framing = framing_;
    }
    if (framing == Framing::Length) {
      res.set_content_provider(body->size(), "application/json",
                               [this, body](std::size_t offset, std::size_t length, httplib::DataSink& sink) {
                                 // The provider writes at most one piece per call.
                                 const std::size_t n = std::min(length, kPiece);
                                 // A failed write, as after the client hangs up, ends the reply
                                 // without counting the bytes.
                                 if (!sink.write(body->data() + offset, n)) return false;
                                 sent_ += n;
                                 return true;
                               });
      return;
    }
    res.set_chunked_content_provider("application/json", [this, body](std::size_t offset, httplib::DataSink& sink) {
      // Once the offset reaches the end of the body, the chunked reply is closed.
      if (offset >= body->size()) {
        sink.done();
        return true;
      }
      const std::size_t n = std::min(body->size() - offset, kPiece);
      if (!sink.write(body->data() + offset, n)) return false;
      sent_ += n;
      return true;
    });
  }

  httplib::SSLServer server_;
  std::mutex mutex_;
  std::shared_ptr<const std::string> body_ = std::make_shared<const std::string>();
  Framing framing_ = Framing::Length;
  std::atomic<std::size_t> sent_{0};
  int port_ = 0;
  std::thread thread_;
};

class BoundedReply : public ::testing::Test {
 protected:
  // One server serves the whole suite. Each test tells it what to send.
  static void SetUpTestSuite() { server_ = new ToldServer(); }
  static void TearDownTestSuite() {
    delete server_;
    server_ = nullptr;
  }
  // Service calls are pointed at this server before each test.
  void SetUp() override { service::override_origin_for_testing(server_->origin()); }

  // Each call uses fresh cookies. A POST endpoint is given the body "a=1" and a GET endpoint none.
  static service::ServiceReply call(const service::Endpoint& endpoint) {
    shell::SharedCookieString cookies;
    return service::call_service(endpoint, cookies, endpoint.method == web::HttpMethod::Post ? "a=1" : "");
  }
  static ToldServer* server_;
};
ToldServer* BoundedReply::server_ = nullptr;

// Builds a JSON refusal exactly `bytes` long. The 17-byte prefix and the 2-byte ending leave bytes
// − 19 'x' characters, so `bytes` must be at least 19.
std::string refusal_of(std::size_t bytes) {
  std::string reply = "{\"code\":1,\"msg\":\"";
  reply.append(bytes - reply.size() - 2, 'x');
  return reply + "\"}";
}

// A 30 MiB reply is refused as too large under both framings. The body stays empty, and the
// message shown is the general too-large text, not the refusal's own message.
TEST_F(BoundedReply, AThirtyMegabyteRefusalIsRefusedBySizeWithoutBeingReadWhole) {
  constexpr std::size_t kHostile = 30u * 1024u * 1024u;
  for (const Framing framing : {Framing::Length, Framing::Chunked}) {
    SCOPED_TRACE(framing == Framing::Length ? "length announced" : "chunked");
    server_->tell(refusal_of(kHostile), framing);
    const service::ServiceReply reply = call(service::kSignIn);
    EXPECT_EQ(reply.no_reply, web::NoReplyReason::ReplyTooLarge);
    EXPECT_EQ(reply.body, "");
    EXPECT_EQ(service::reply_message(reply), web::no_reply_message(web::NoReplyReason::ReplyTooLarge));
    // What the server got out is what the socket buffers took before the client hung up.
    EXPECT_LT(server_->sent(), kHostile / 2);
  }
}

// Each endpoint accepts a body of exactly its limit and refuses one byte more, whether or not the
// length is announced.
TEST_F(BoundedReply, EachEndpointTakesWhatItCanNeedAndRefusesOneByteMore) {
  const struct {
    const char* name;
    service::Endpoint endpoint;
    std::size_t limit;
  } endpoints[] = {
      {"sign-in", service::kSignIn, service::kMaxJsonReplyBytes},
      {"check-in", service::kCheckIn, service::kMaxJsonReplyBytes},
      {"membership", service::kMembership, service::kMaxJsonReplyBytes},
      {"captcha", service::kCaptcha, service::kMaxPictureReplyBytes},
      {"user centre", service::kUserCentre, service::kMaxPageReplyBytes},
      {"rewrite", service::kRewriteVip, service::kMaxRewriteReplyBytes},
  };
  // Rewrite replies may be larger than the JSON replies of the other endpoints.
  EXPECT_LT(service::kMaxJsonReplyBytes, service::kMaxRewriteReplyBytes);
  for (const auto& e : endpoints) {
    for (const Framing framing : {Framing::Length, Framing::Chunked}) {
      for (const std::size_t size : {e.limit, e.limit + 1}) {
        SCOPED_TRACE(std::string(e.name) + (framing == Framing::Length ? ", length announced, " : ", chunked, ") +
                     std::to_string(size) + " bytes");
        server_->tell(std::string(size, 'x'), framing);
        const service::ServiceReply reply = call(e.endpoint);
        if (size <= e.limit) {
          EXPECT_TRUE(reply.arrived());
          EXPECT_EQ(reply.status, 200);
          EXPECT_EQ(reply.body.size(), size);
        } else {
          EXPECT_EQ(reply.no_reply, web::NoReplyReason::ReplyTooLarge);
          // A refused reply carries no HTTP status.
          EXPECT_EQ(reply.status, 0);
        }
      }
    }
  }
}

// The message taken from a reply is converted to GBK and then cut at 4096 bytes without splitting
// a double-byte character.
TEST_F(BoundedReply, TheMessageShownIsCutBetweenCharactersAtFourKilobytes) {
  std::string chinese;  // UTF-8, 4000 characters: 8000 bytes once GBK
  for (int i = 0; i < 4000; ++i) chinese += "中";
  const struct {
    const char* what;
    std::string message;  // UTF-8, as the service sends it
    std::size_t shown;    // bytes of the GBK message shown
  } cases[] = {
      {"a short message stays whole", "验证码错误", 10},
      {"a cut at an even byte", chinese, 4096},
      {"a cut inside a character leaves it out", "a" + chinese, 4095},
      {"plain ASCII is cut at the limit", std::string(6000, 'q'), 4096},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    server_->tell("{\"code\":1,\"msg\":\"" + c.message + "\"}", Framing::Length);
    const service::ServiceReply reply = call(service::kSignIn);
    ASSERT_TRUE(reply.arrived());
    const std::string shown = service::reply_message(reply);
    const std::string whole = text::utf8_to_gbk(c.message);
    EXPECT_EQ(shown.size(), c.shown);
    // The text shown must be the start of the full GBK message, not some other part of it.
    EXPECT_EQ(whole.substr(0, shown.size()), shown);
    // The cut must fall on a character boundary of the full message.
    EXPECT_TRUE(text::at_char_boundary(whole, shown.size()));
  }
}

}  // namespace
