/*
 * Sends requests through HttpGet to a local test server, to a refused address and to simulated
 * public ones, and checks how each outcome is reported. Requests complete while engine frames run,
 * so tests wait with RunFramesUntil, often through the Fetch helper. An HTTP error means the
 * server answered with an error status; a network error means there was no usable answer. Further
 * tests resume a component's routine through AwaitHttp, also when the component is gone before the
 * answer.
 */
#include "platform/http.h"

#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <thread>

#include "platform/local_http_server.h"
#include "platform/registry.h"
#include "test_support.h"

namespace tb {
namespace {

using testing::RunFramesUntil;

// Owns routines that await requests.
class HttpTestAwaiter : public Component {
 public:
  std::optional<HttpResult> result;
  // The request is taken by value, so the suspended coroutine keeps its own share of it. result
  // stays empty until the await resumes, which is how the tests tell waiting from done.
  Routine Fetch(std::shared_ptr<HttpRequest> request) { result = co_await AwaitHttp(std::move(request)); }
};
TB_REGISTER_COMPONENT(HttpTestAwaiter);

constexpr const char* kAwaiterScene = R"({"objects": [{"name": "Fetcher", "components": [{"type": "HttpTestAwaiter"}]}]})";

HttpResult Fetch(testing::TestEngine& t, const std::string& url, HttpOptions options = {}) {
  auto request = HttpGet(t.engine, url, options);
  // This is an EXPECT because GoogleTest's ASSERT macros return without a value and cannot be used
  // in a function that returns a result.
  EXPECT_TRUE(RunFramesUntil(t.engine, [&] { return request->Finished(); })) << url;
  return request->Result();
}

// code is the status after redirects, so /moved expects 200. The path without its leading slash
// also names the test case, since a slash is not allowed there.
struct StatusCase {
  const char* path;
  bool httpError;
  long code;
};

class HttpGetAgainstALocalServer : public ::testing::TestWithParam<StatusCase> {};

TEST_P(HttpGetAgainstALocalServer, ReportsTheFinalStatusAndWhetherItIsAnHttpError) {
  testing::LocalHttpServer server;
  testing::TestEngine t;
  const StatusCase& c = GetParam();
  const HttpResult r = Fetch(t, server.Url(c.path));
  // An error status such as 404 or 500 is still an answer, so it must not count as a network
  // error.
  EXPECT_FALSE(r.networkError) << r.error;
  EXPECT_EQ(r.httpError, c.httpError);
  EXPECT_EQ(r.responseCode, c.code);
}

INSTANTIATE_TEST_SUITE_P(Statuses, HttpGetAgainstALocalServer,
                         ::testing::Values(StatusCase{"/ok", false, 200}, StatusCase{"/error", true, 500},
                                           StatusCase{"/missing", true, 404}, StatusCase{"/empty", false, 204},
                                           StatusCase{"/moved", false, 200}),
                         [](const auto& info) { return std::string(info.param.path + 1); });

TEST(HttpGet, ReportsARefusedConnectionAsANetworkErrorWithoutAStatus) {
  testing::TestEngine t;
  const HttpResult r = Fetch(t, testing::LocalHttpServer::RefusedUrl());
  EXPECT_TRUE(r.networkError);
  EXPECT_FALSE(r.httpError);
  // 0 stands for no status received.
  EXPECT_EQ(r.responseCode, 0);
  EXPECT_FALSE(r.error.empty());
}

TEST(HttpGet, GivesUpOnAServerThatNeverAnswersAfterItsTotalTimeoutWhileFramesGoOn) {
  testing::LocalHttpServer server;
  testing::TestEngine t;
  HttpOptions options;
  options.totalTimeoutSeconds = 0.3;
  auto request = HttpGet(t.engine, server.Url("/slow"), options);
  EXPECT_FALSE(request->Finished());
  // The index must grow by more than one before the request ends, which shows that waiting for the
  // server does not hold up the frame loop.
  const uint64_t before = t.engine.FrameIndex();
  ASSERT_TRUE(RunFramesUntil(t.engine, [&] { return request->Finished(); }));
  EXPECT_GT(t.engine.FrameIndex(), before + 1);
  EXPECT_TRUE(request->Result().networkError);
  EXPECT_EQ(request->Result().responseCode, 0);
  // The server saw the request exactly once, so the failure came from waiting for the answer and
  // not from connecting, and nothing was sent again.
  EXPECT_EQ(server.Hits(), 1);
}

TEST(HttpGet, RefusesAddressesThatAreNotHttp) {
  testing::TestEngine t;
  const HttpResult r = Fetch(t, "file:///etc/passwd");
  EXPECT_TRUE(r.networkError);
}

TEST(HttpGet, FailsAtOnceAsANetworkErrorWhileOfflineWithoutSendingAnything) {
  testing::LocalHttpServer server;
  testing::TestEngine t;
  t.engine.Net().SetReachable(false);
  auto request = HttpGet(t.engine, server.Url("/ok"));
  // No frame has run since the call, so the request must already be finished when HttpGet returns.
  ASSERT_TRUE(request->Finished());
  EXPECT_TRUE(request->Result().networkError);
  EXPECT_EQ(request->Result().responseCode, 0);
  EXPECT_EQ(Http(t.engine).Pending(), 0u);
  // Frames run before the hits are counted, so that a request sent late would show up.
  t.engine.Advance(0.5);
  EXPECT_EQ(server.Hits(), 0);
}

TEST(HttpGet, TracesEachCompletedRequestWithItsAddressCodeAndResult) {
  testing::LocalHttpServer server;
  testing::TestEngine t;
  Fetch(t, server.Url("/error"));
  t.engine.Net().SetReachable(false);
  // The returned request can be dropped, because an offline request finishes inside the call and
  // is traced there.
  HttpGet(t.engine, server.Url("/ok"));
  const auto lines = t.engine.Trace().Of("http");
  // An ASSERT is needed because the lines are indexed below.
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0]["http"], server.Url("/error"));
  EXPECT_EQ(lines[0]["code"], 500);
  EXPECT_EQ(lines[0]["result"], "http-error");
  EXPECT_EQ(lines[1]["http"], server.Url("/ok"));
  EXPECT_EQ(lines[1]["result"], "network-error");
  EXPECT_EQ(lines[1]["error"], "offline");
}

TEST(AwaitHttp, ResumesARoutineWithTheResultInALaterFrameEvenWhenTheRequestFailedAtOnce) {
  testing::TestEngine t;
  t.Load("Fetch", kAwaiterScene);
  t.engine.Net().SetReachable(false);
  auto& fetcher = t.Get<HttpTestAwaiter>("Fetcher");
  fetcher.StartRoutine(fetcher.Fetch(HttpGet(t.engine, "http://127.0.0.1:9/")));
  // The request was finished before it was awaited, yet the routine must still be suspended here.
  // Callers can rely on the result arriving in a later frame in both cases.
  EXPECT_FALSE(fetcher.result.has_value());
  t.engine.Frame();
  ASSERT_TRUE(fetcher.result.has_value());
  EXPECT_TRUE(fetcher.result->networkError);
}

TEST(AwaitHttp, ResumesARoutineOnceTheServerAnswers) {
  testing::LocalHttpServer server;
  testing::TestEngine t;
  t.Load("Fetch", kAwaiterScene);
  auto& fetcher = t.Get<HttpTestAwaiter>("Fetcher");
  fetcher.StartRoutine(fetcher.Fetch(HttpGet(t.engine, server.Url("/ok"))));
  ASSERT_TRUE(RunFramesUntil(t.engine, [&] { return fetcher.result.has_value(); }));
  EXPECT_EQ(fetcher.result->responseCode, 200);
  // The routine has run to its end and must no longer be counted.
  EXPECT_EQ(fetcher.RunningRoutines(), 0u);
}

TEST(AwaitHttp, DropsTheResultWhenTheAwaitingObjectIsDestroyedFirst) {
  testing::LocalHttpServer server;
  testing::TestEngine t;
  t.Load("Fetch", kAwaiterScene);
  auto& fetcher = t.Get<HttpTestAwaiter>("Fetcher");
  // The test keeps its own share of the request, so it can watch it finish after the routine that
  // awaited it is gone.
  auto request = HttpGet(t.engine, server.Url("/ok"));
  fetcher.StartRoutine(fetcher.Fetch(request));
  t.engine.AddSceneSource("Other", R"({"objects": [{"name": "Nothing"}]})");
  // This replaces the scene and destroys Fetcher with its routine while the request is under way.
  // The reference fetcher must not be used after this line.
  t.engine.LoadSceneNow("Other");
  ASSERT_TRUE(RunFramesUntil(t.engine, [&] { return request->Finished(); }));
  // Extra frames after the request finished give a wrongly kept routine the chance to resume.
  t.engine.RunFrames(2);
  EXPECT_EQ(t.engine.Routines().LiveRoutines(), 0u);
}

}  // namespace
}  // namespace tb

namespace tb {
namespace {

TEST(HttpGet, AnswersPublicAddressesFromTheReachabilitySwitchWhenTheInternetIsSimulated) {
  testing::TestEngine t;
  // Stops the test if the simulation is off, because the fetches below would then go out to the
  // real internet.
  ASSERT_TRUE(t.engine.Options().simulateInternet);
  const HttpResult online = Fetch(t, "https://www.example.com/");
  EXPECT_FALSE(online.networkError);
  EXPECT_EQ(online.responseCode, 200);
  t.engine.Net().SetReachable(false);
  const HttpResult offline = Fetch(t, "https://www.example.com/");
  EXPECT_TRUE(offline.networkError);
  EXPECT_TRUE(IsLoopbackUrl("http://127.0.0.1:8080/x"));
  EXPECT_TRUE(IsLoopbackUrl("http://localhost/"));
  EXPECT_TRUE(IsLoopbackUrl("http://[::1]:9/"));
  EXPECT_FALSE(IsLoopbackUrl("http://127.0.0.1.example.com/"));
  EXPECT_FALSE(IsLoopbackUrl("http://user@evil.example/"));
}

}  // namespace
}  // namespace tb

namespace tb {
namespace {

TEST(HttpGet, EndsAnEndlessBodyAtTheCapAndCountsTheAnswerByItsStatus) {
  testing::LocalHttpServer server;
  testing::TestEngine t;
  const HttpResult r = Fetch(t, server.Url("/endless"));
  EXPECT_FALSE(r.networkError) << r.error;
  EXPECT_EQ(r.responseCode, 200);
  // Reaching the cap is reported through bodyCut and not as an error, so the status 200 stays
  // valid.
  EXPECT_TRUE(r.bodyCut);
  // What the server managed to push into socket buffers before the client hung up, not a gigabyte.
  EXPECT_LT(server.Sent(), 64u * 1024 * 1024);
  // An ordinary short answer must leave the flag unset.
  const HttpResult small = Fetch(t, server.Url("/ok"));
  EXPECT_FALSE(small.bodyCut);
}

TEST(HttpGet, WhenTheInternetIsSimulatedFollowsRedirectsOnThisMachineOnly) {
  testing::LocalHttpServer server;
  testing::TestEngine t;
  ASSERT_TRUE(t.engine.Options().simulateInternet);
  const HttpResult local = Fetch(t, server.Url("/moved"));
  EXPECT_EQ(local.responseCode, 200);
  const HttpResult away = Fetch(t, server.Url("/away"));
  EXPECT_TRUE(away.networkError) << "a redirect off this machine is not followed";
  // The status may be that of the redirect itself, so the test just rules out the 200 that a
  // followed redirect could bring.
  EXPECT_NE(away.responseCode, 200);
}

}  // namespace
}  // namespace tb
