/*
 * Runs the analytics handler inside a test engine whose scenes are JSON text, with a local HTTP
 * server or a refused address at the other end of its internet check. Loading a scene creates the
 * handler, advancing the game clock past four seconds triggers its start, and loading another
 * scene takes it away again. The tests then read the SDK store, the trace, the log and the
 * server's hit count. Work that finishes outside the frame loop has to be waited for first, and
 * its log output needs a further frame to arrive.
 */
#include "analytics/analytics_handler.h"

#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <stdexcept>
#include <thread>

#include <nlohmann/json.hpp>

#include "app/service_access.h"
#include "platform/http.h"
#include "platform/local_http_server.h"
#include "platform/sdk/analytics_store.h"
#include "platform/ui/button.h"
#include "test_support.h"

namespace tb {
namespace {

using testing::Logged;
using testing::RunFramesUntil;

using nlohmann::json;

// A handler scene whose check goes to `url` with short timeouts.
std::string HandlerScene(const std::string& url, double timeout = 2.0) {
  // One value serves as both the connect timeout and the total timeout.
  json handler = {{"type", "AnalyticsHandler"}, {"checkUrl", url}, {"checkConnectTimeout", timeout},
                  {"checkTimeout", timeout}};
  // The brace depth matters: the JSON library turns a list made up of string-keyed pairs into an
  // object and other lists into arrays. The extra braces round the handler and round its object
  // make each a one-element array.
  return json({{"objects", {{{"name", "Analytics"}, {"components", {handler}}}}}}).dump();
}

// Has no handler, so loading it over a handler scene is how these tests make the handler go away.
constexpr const char* kEmptyScene = R"({"objects": [{"name": "Nothing"}]})";

// The cast to a reference throws std::bad_cast when another SDK is installed, so this does not
// work in a test that installs DeferredAnalyticsSdk.
AnalyticsStore& StoreOf(Engine& engine) { return dynamic_cast<AnalyticsStore&>(Analytics(engine)); }

// Keeps the dependency check's continuation for the test to run whenever and wherever it likes.
class DeferredAnalyticsSdk : public AnalyticsSdk {
 public:
  std::function<void(DependencyStatus)> continuation;
  // A second check would replace the stored continuation, so the count is asserted to be 1 before
  // the continuation is run.
  int checks = 0;
  void CheckAndFixDependenciesAsync(std::function<void(DependencyStatus)> c) override {
    ++checks;
    continuation = std::move(c);
  }
  void DefaultInstance() override {}
  void SetAnalyticsCollectionEnabled(bool) override {}
  void LogEvent(const std::string&) override {}
  void LogEvent(const std::string&, const std::vector<AnalyticsParam>&) override {}
  void ResetAnalyticsData() override {}
};

TEST(AnalyticsHandler, RegistersItselfWhenCreatedAndCountsAsEmptyOnceItsSceneIsUnloaded) {
  testing::TestEngine t;
  EXPECT_EQ(AnalyticsHandler::instance.Get(), nullptr);
  t.Load("First", HandlerScene("http://127.0.0.1:9/"));
  AnalyticsHandler* first = &t.Get<AnalyticsHandler>("Analytics");
  EXPECT_EQ(AnalyticsHandler::instance.Get(), first);
  // After the unload the instance must read as null and not as a pointer to the old handler.
  // `first` is not used from here on.
  t.Load("Plain", kEmptyScene);
  EXPECT_EQ(AnalyticsHandler::instance.Get(), nullptr);
  t.Load("Second", HandlerScene("http://127.0.0.1:9/"));
  EXPECT_EQ(AnalyticsHandler::instance.Get(), &t.Get<AnalyticsHandler>("Analytics"));
}

TEST(AnalyticsHandler, InsideAHiddenParentIsNotCreatedUntilShown) {
  testing::TestEngine t;
  t.Load("Hidden", R"({"objects": [{"name": "Box", "shown": false, "children": [
    {"name": "Analytics", "components": [{"type": "AnalyticsHandler"}]}]}]})");
  // Loading the scene is not enough: under a hidden parent the handler registers itself only once
  // the parent is shown.
  EXPECT_EQ(AnalyticsHandler::instance.Get(), nullptr);
  t.Obj("Box").Show();
  EXPECT_EQ(AnalyticsHandler::instance.Get(), &t.Get<AnalyticsHandler>("Box/Analytics"));
}

TEST(AnalyticsHandler, StartsTheSdkAndOneInternetCheckFourSecondsAfterItsFirstFrame) {
  testing::LocalHttpServer server;
  testing::TestEngine t;
  t.Load("Menu", HandlerScene(server.Url("/ok")));
  AnalyticsStore& store = StoreOf(t.engine);
  // The two steps bracket the delay: at 3.95 seconds nothing has started, at 4.05 seconds exactly
  // one check has.
  t.engine.Advance(3.95);
  EXPECT_EQ(store.DependencyChecksStarted(), 0);
  EXPECT_EQ(server.Hits(), 0);
  t.engine.Advance(0.1);
  EXPECT_EQ(store.DependencyChecksStarted(), 1);
  // The dependency check ends outside the frame loop, so reading the two flags without this wait
  // would be a race.
  store.WaitForDependencyChecks();
  EXPECT_TRUE(store.HasDefaultInstance());
  EXPECT_TRUE(store.CollectionEnabled());

  ASSERT_TRUE(RunFramesUntil(t.engine, [&] { return !t.engine.Trace().Of("http").empty(); }));
  // One more frame after the trace line gives the handler's routine a turn to store the answer.
  // The hits are read before CheckInternet is called, because that call starts another request.
  t.engine.Frame();
  EXPECT_EQ(server.Hits(), 1);
  EXPECT_TRUE(t.Get<AnalyticsHandler>("Analytics").CheckInternet());
  // No second start: AnalyticsInit ran once.
  t.engine.Advance(10.0);
  EXPECT_EQ(store.DependencyChecksStarted(), 1);
}

TEST(AnalyticsHandler, WhoseSceneIsLeftWithinFourSecondsNeverStartsTheSdkOrTheCheck) {
  testing::LocalHttpServer server;
  testing::TestEngine t;
  t.Load("Menu", HandlerScene(server.Url("/ok")));
  AnalyticsStore& store = StoreOf(t.engine);
  // The start is still 0.1 seconds away when the scene changes. The ten seconds that follow would
  // show a start that outlived its scene.
  t.engine.Advance(3.9);
  t.engine.AddSceneSource("Plain", kEmptyScene);
  t.engine.LoadScene("Plain");
  t.engine.Advance(10.0);
  EXPECT_EQ(store.DependencyChecksStarted(), 0);
  // Stronger than zero hits: the HTTP client service was not even created.
  EXPECT_EQ(t.engine.FindService<HttpClient>(), nullptr);
  EXPECT_TRUE(t.engine.Trace().Of("http").empty());
  EXPECT_EQ(server.Hits(), 0);
}

TEST(AnalyticsHandler, OfflineAtStartSkipsTheDependencyCheckButStillChecksTheInternetWhichFails) {
  testing::LocalHttpServer server;
  testing::TestEngine t;
  t.engine.Net().SetReachable(false);
  t.Load("Menu", HandlerScene(server.Url("/ok")));
  AnalyticsStore& store = StoreOf(t.engine);
  t.engine.Advance(4.5);
  EXPECT_EQ(store.DependencyChecksStarted(), 0);
  EXPECT_FALSE(store.CollectionEnabled());
  // Being offline still leaves one trace line with a failed result, while the server sees no hit
  // at all.
  const auto http = t.engine.Trace().Of("http");
  ASSERT_EQ(http.size(), 1u);
  EXPECT_EQ(http[0]["result"], "network-error");
  // Reachable again: no retry while this handler lives.
  t.engine.Net().SetReachable(true);
  t.engine.Advance(10.0);
  EXPECT_EQ(store.DependencyChecksStarted(), 0);
  EXPECT_EQ(server.Hits(), 0);
}

TEST(AnalyticsHandler, WritesOneErrorLineNamingTheStatusWhenDependenciesCannotBeResolved) {
  testing::TestEngine t;
  // A refused address lets the internet check fail without a server, as only the dependency check
  // matters here.
  t.Load("Menu", HandlerScene(testing::LocalHttpServer::RefusedUrl()));
  AnalyticsStore& store = StoreOf(t.engine);
  // Must be set before the four seconds are up, since the check reports this status.
  store.SetDependencyStatus(DependencyStatus::UnavailableMissing);
  t.engine.Advance(4.1);
  ASSERT_EQ(store.DependencyChecksStarted(), 1);
  store.WaitForDependencyChecks();
  // The error line reaches the log during a frame, so waiting for the check alone would not be
  // enough.
  t.engine.Frame();
  const std::string line = "Could not resolve all analytics dependencies: UnavailableMissing";
  EXPECT_EQ(t.engine.Log().Count(line), 1u);
  const auto& lines = t.engine.Log().Lines();
  // The count says nothing about the level, so the line itself is looked up to see that it was
  // written as an error.
  auto it = std::find_if(lines.begin(), lines.end(), [&](const LogLine& l) { return l.text == line; });
  ASSERT_NE(it, lines.end());
  EXPECT_EQ(it->level, LogLevel::Error);
  EXPECT_FALSE(store.CollectionEnabled());
  EXPECT_FALSE(store.HasDefaultInstance());
}

TEST(AnalyticsHandler, DeliversTheErrorLineFromAWorkerThreadEvenAfterItsSceneIsGone) {
  testing::TestEngine t;
  auto sdk = std::make_unique<DeferredAnalyticsSdk>();
  // Taken before ownership moves to the engine, which keeps the object alive for the rest of the
  // test.
  DeferredAnalyticsSdk& deferred = *sdk;
  InstallAnalyticsSdk(t.engine, std::move(sdk));
  t.Load("Menu", HandlerScene("http://127.0.0.1:9/", 0.2));
  t.engine.Advance(4.1);
  ASSERT_EQ(deferred.checks, 1);
  // The handler is gone while its continuation is still pending, so the continuation must not
  // depend on the handler being alive.
  t.Load("Plain", kEmptyScene);
  std::thread worker([&] { deferred.continuation(DependencyStatus::UnavailableOther); });
  worker.join();
  // The join guarantees that the continuation has returned, yet nothing is logged: a message from
  // a worker thread waits for the next frame.
  EXPECT_FALSE(Logged(t.engine, "Could not resolve"));
  t.engine.Frame();
  EXPECT_TRUE(Logged(t.engine, "Could not resolve all analytics dependencies: UnavailableOther"));
}

class FirstCheckInternet : public ::testing::TestWithParam<bool> {};

TEST_P(FirstCheckInternet, ReturnsFalseWhateverTheNetworkState) {
  testing::LocalHttpServer server;
  testing::TestEngine t;
  t.engine.Net().SetReachable(GetParam());
  t.Load("Menu", HandlerScene(server.Url("/ok")));
  auto& handler = t.Get<AnalyticsHandler>("Analytics");
  // No check has finished yet, so the first answer is false even online. The same call starts a
  // check, and the second call returns its result: true online, false offline.
  EXPECT_FALSE(handler.CheckInternet());
  ASSERT_TRUE(RunFramesUntil(t.engine, [&] { return handler.RunningRoutines() == 0; }));
  EXPECT_EQ(handler.CheckInternet(), GetParam());
}

INSTANTIATE_TEST_SUITE_P(OnlineAndOffline, FirstCheckInternet, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "Online" : "Offline"; });

struct CheckCase {
  const char* name;
  const char* path;  // nullptr: a refused connection
  bool answer;
};

class CheckInternetConnectionAgainstALocalServer : public ::testing::TestWithParam<CheckCase> {};

TEST_P(CheckInternetConnectionAgainstALocalServer, HandsItsActionTrueOnlyFor200) {
  testing::LocalHttpServer server;
  testing::TestEngine t;
  const CheckCase& c = GetParam();
  // A null path selects the refused address.
  const std::string url = c.path ? server.Url(c.path) : testing::LocalHttpServer::RefusedUrl();
  // The short timeout keeps the case with the slow path brief.
  t.Load("Menu", HandlerScene(url, 0.3));
  auto& handler = t.Get<AnalyticsHandler>("Analytics");
  // Empty until the action runs, which tells "not called yet" apart from an answer of false.
  std::optional<bool> answer;
  int calls = 0;
  handler.StartRoutine(handler.CheckInternetConnection([&](bool ok) {
    answer = ok;
    ++calls;
  }));
  ASSERT_TRUE(RunFramesUntil(t.engine, [&] { return answer.has_value(); }));
  // A few extra frames give a wrong second call the chance to happen before the count is compared
  // with 1.
  t.engine.RunFrames(3);
  EXPECT_EQ(*answer, c.answer);
  EXPECT_EQ(calls, 1);
}

INSTANTIATE_TEST_SUITE_P(Answers, CheckInternetConnectionAgainstALocalServer,
                         ::testing::Values(CheckCase{"Ok", "/ok", true}, CheckCase{"ServerError", "/error", false},
                                           CheckCase{"NoContent", "/empty", false},
                                           CheckCase{"Refused", nullptr, false},
                                           CheckCase{"Timeout", "/slow", false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(AnalyticsHandler, StoresTheCheckResultAndHandsBackFalseAgainAfterAFailedCheck) {
  testing::LocalHttpServer server;
  testing::TestEngine t;
  t.Load("Menu", HandlerScene(server.Url("/ok")));
  auto& handler = t.Get<AnalyticsHandler>("Analytics");
  handler.CheckInternet();
  ASSERT_TRUE(RunFramesUntil(t.engine, [&] { return handler.RunningRoutines() == 0; }));
  handler.checkUrl = server.Url("/error");
  // The answer is one check behind: this call still returns the true stored from "/ok" while it
  // starts the check of "/error". Only the next call returns false.
  EXPECT_TRUE(handler.CheckInternet());
  ASSERT_TRUE(RunFramesUntil(t.engine, [&] { return handler.RunningRoutines() == 0; }));
  EXPECT_FALSE(handler.CheckInternet());
}

TEST(LogEventPlay, HandsTheEventToTheSdkThenWritesItsLogLine) {
  testing::TestEngine t;
  t.Load("Menu", HandlerScene("http://127.0.0.1:9/"));
  // Switched on by hand, because the handler's own start is four seconds away and an event sent
  // before then is held, not written.
  StoreOf(t.engine).SetAnalyticsCollectionEnabled(true);
  t.Get<AnalyticsHandler>("Analytics").LogEventPlay("KeyboardModeSelected");
  const auto records = StoreOf(t.engine).Records();
  ASSERT_EQ(records.size(), 1u);
  EXPECT_EQ(json::parse(records[0])["event"], "KeyboardModeSelected");
  EXPECT_EQ(t.engine.Log().Count("FA_KeyboardModeSelected"), 1u);
  const auto traced = t.engine.Trace().Of("analytics");
  ASSERT_EQ(traced.size(), 1u);
  EXPECT_EQ(traced[0]["analytics"], "KeyboardModeSelected");
}

TEST(LogEventPlay, PassesTheSdkExceptionToItsCallerAndWritesNoLogLine) {
  testing::TestEngine t;
  t.Load("Menu", HandlerScene("http://127.0.0.1:9/"));
  EXPECT_THROW(t.Get<AnalyticsHandler>("Analytics").LogEventPlay("Not a name!"), std::invalid_argument);
  EXPECT_THROW(LogEvent("Not a name!"), std::invalid_argument);
  // The log line comes after the SDK call, so an exception from the SDK leaves neither a log line
  // nor a trace line.
  EXPECT_EQ(t.engine.Log().Count("FA_Not a name!"), 0u);
  EXPECT_TRUE(t.engine.Trace().Of("analytics").empty());
}

TEST(LogEventPlay, ThrowingFromAButtonIsContainedAtThatBoundaryAndTheNextBindingStillRuns) {
  testing::TestEngine t;
  // The failing binding stands first on purpose. In the other order, the good event would not show
  // that the click carries on after an exception.
  t.Load("Menu", R"({"objects": [
    {"name": "Analytics", "components": [{"type": "AnalyticsHandler"}]},
    {"name": "Press", "components": [{"type": "Button", "onClick": [
      {"target": "Analytics", "component": "AnalyticsHandler", "op": "LogEventPlay", "arg": "Bad-Name"},
      {"target": "Analytics", "component": "AnalyticsHandler", "op": "LogEventPlay", "arg": "GoodName"}]}]}]})");
  t.engine.Frame();
  t.Get<Button>("Press").Click();
  EXPECT_TRUE(Logged(t.engine, "exception in AnalyticsHandler.LogEventPlay"));
  EXPECT_EQ(t.engine.Log().Count("FA_Bad-Name"), 0u);
  EXPECT_EQ(t.engine.Log().Count("FA_GoodName"), 1u);
  t.engine.Advance(1.0);
  EXPECT_EQ(t.engine.Trace().Of("analytics").size(), 1u);
}

TEST(LogEvent, IsSkippedSilentlyWithoutALiveHandler) {
  testing::TestEngine t;
  t.Load("Menu", HandlerScene("http://127.0.0.1:9/"));
  t.Load("Plain", kEmptyScene);
  // Counted after both loads, so that only the output of LogEvent itself could make a difference.
  const size_t linesBefore = t.engine.Log().Lines().size();
  LogEvent("BallonsModeSelected");
  EXPECT_TRUE(t.engine.Trace().Of("analytics").empty());
  EXPECT_EQ(t.engine.Log().Lines().size(), linesBefore);
}

}  // namespace
}  // namespace tb
