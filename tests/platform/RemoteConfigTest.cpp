/*
 * Drives the remote configuration through its cycle of fetch, activate and read, and checks its
 * parsing and value conversions. Server values become visible in two steps: a fetch brings them in
 * and an activation puts them to use; until then a key reads from the defaults, or as a static
 * value if it has none. Requests complete on a driven clock, so the helpers start one, advance the
 * clock by its delay and return the result. The tests share one default instance, so its settings,
 * values and throttling last until it is reset.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <thread>

#include "engine/Log.h"
#include "platform/Reachability.h"
#include "platform/StandInTestSupport.h"
#include "platform/firebase/RemoteConfig.h"

namespace {

using platform::firebase::ConfigValue;
using platform::firebase::FetchFailureReason;
using platform::firebase::FetchOutcome;
using platform::firebase::LastFetchStatus;
using platform::firebase::RemoteConfig;
using platform::firebase::RemoteConfigSettings;
using platform::firebase::TaskOutcome;
using platform::firebase::ValueSource;

class RemoteConfigTest : public standins::DrivenClockTest {
 protected:
  RemoteConfig& config = RemoteConfig::DefaultInstance();

  // Starts a fetch; the outcome shows up once the clock has run its completion.
  std::shared_ptr<std::optional<TaskOutcome>> StartFetch(double cacheExpiration = 0) {
    auto outcome = std::make_shared<std::optional<TaskOutcome>>();
    config.FetchAsync(cacheExpiration, [outcome](TaskOutcome result) { *outcome = result; });
    return outcome;
  }
  std::optional<TaskOutcome> Fetch() {
    auto outcome = StartFetch();
    // Advance takes a point in time, so the delay is added to the present; this moves the clock
    // just far enough for the reply to land.
    Clock().Advance(Clock().Now() + config.Settings().fetchLatency);
    return *outcome;
  }
  // The result is true when the activation put newly fetched values to use and false when there
  // was nothing new.
  std::optional<bool> Activate() {
    auto activated = std::make_shared<std::optional<bool>>();
    config.ActivateAsync([activated](bool result) { *activated = result; });
    Clock().Advance(Clock().Now() + config.Settings().activateDelay);
    return *activated;
  }
  void SetDefaults(std::map<std::string, std::string> defaults) {
    // The callback refers to this local, so the clock must run it before the function returns. The
    // assertion needs a void function and ends just this helper on failure, not the calling test.
    bool done = false;
    config.SetDefaultsAsync(defaults, [&] { done = true; });
    Clock().Advance(Clock().Now() + config.Settings().defaultsDelay);
    ASSERT_TRUE(done);
  }
};

TEST_F(RemoteConfigTest, FetchOutcomes) {
  struct Case {
    FetchOutcome outcome;
    TaskOutcome task;
    LastFetchStatus status;
    FetchFailureReason reason;
    bool activates;
  };
  const Case cases[] = {
      {FetchOutcome::Success, TaskOutcome::Completed, LastFetchStatus::Success, FetchFailureReason::Invalid,
       true},
      {FetchOutcome::Error, TaskOutcome::Faulted, LastFetchStatus::Failure, FetchFailureReason::Error, false},
      {FetchOutcome::Throttled, TaskOutcome::Faulted, LastFetchStatus::Failure, FetchFailureReason::Throttled,
       false},
      {FetchOutcome::Pending, TaskOutcome::Completed, LastFetchStatus::Pending, FetchFailureReason::Invalid,
       false},
      {FetchOutcome::Cancelled, TaskOutcome::Cancelled, LastFetchStatus::Failure, FetchFailureReason::Invalid,
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(ToString(c.outcome));
    // All five cases use the same instance, so each starts from a clean state with the clock at 0;
    // the exact times below depend on that.
    standins::ResetStandIns(platform::ServiceClock::Mode::Driven);
    config.Configure(
        {.defaultsDelay = 0.25, .fetchLatency = 0.75, .outcome = c.outcome, .throttledFor = 100});
    config.SetServerValues({{"dev_gameplay_countdown", "90"}});
    SetDefaults({{"dev_gameplay_countdown", "150"}});

    auto outcome = StartFetch();
    // The defaults took until 0.25, so the fetch was sent then and lands at 1. At 0.5 it is still
    // under way.
    Clock().Advance(0.5);
    EXPECT_FALSE(outcome->has_value());
    EXPECT_EQ(config.Info().lastFetchStatus, LastFetchStatus::Pending);
    Clock().Advance(1);
    ASSERT_EQ(*outcome, c.task);

    // Taken before the activation, so the checks on times further down describe the fetch alone.
    const auto info = config.Info();
    EXPECT_EQ(info.lastFetchStatus, c.status);
    EXPECT_EQ(info.lastFetchFailureReason, c.reason);
    // A completed task is not enough: the pending outcome completes too, yet leaves nothing to
    // activate, and the default of 150 stays in use.
    EXPECT_EQ(Activate(), c.activates);
    const ConfigValue value = config.GetValue("dev_gameplay_countdown");
    EXPECT_EQ(value.source, c.activates ? ValueSource::RemoteValue : ValueSource::DefaultValue);
    EXPECT_EQ(value.text, c.activates ? "90" : "150");
    // The fetch lands at 0.25 + 0.75 = 1, and throttling for 100 seconds from there ends at 101.
    // The other outcomes leave these times at 0.
    EXPECT_EQ(info.fetchTime, c.outcome == FetchOutcome::Success ? 1 : 0);
    EXPECT_EQ(info.throttledEndTime, c.outcome == FetchOutcome::Throttled ? 101 : 0);
  }
}

TEST_F(RemoteConfigTest, ValuesComeFromActivatedServerKeysThenDefaultsThenStatic) {
  config.SetServerValues({{"remote_only", "r"}, {"both", "server"}});
  EXPECT_EQ(config.GetValue("both").source, ValueSource::StaticValue);

  // Defaults count once they are set, not when asked for.
  config.SetDefaultsAsync({{"both", "default"}, {"default_only", "d"}}, nullptr);
  EXPECT_EQ(config.GetValue("both").source, ValueSource::StaticValue);
  Clock().Advance(1);
  EXPECT_EQ(config.GetValue("both").source, ValueSource::DefaultValue);

  // Fetched values count only once activated.
  ASSERT_EQ(Fetch(), TaskOutcome::Completed);
  EXPECT_EQ(config.GetValue("both").text, "default");
  EXPECT_EQ(Activate(), true);

  struct Case {
    const char* key;
    ValueSource source;
    const char* text;
  };
  for (const Case& c :
       {Case{"remote_only", ValueSource::RemoteValue, "r"}, Case{"both", ValueSource::RemoteValue, "server"},
        Case{"default_only", ValueSource::DefaultValue, "d"},
        Case{"neither", ValueSource::StaticValue, ""}}) {
    const ConfigValue value = config.GetValue(c.key);
    EXPECT_EQ(value.source, c.source) << c.key;
    EXPECT_EQ(value.text, c.text) << c.key;
  }

  // A second activation has nothing new; a server change shows only after the next fetch and activation.
  EXPECT_EQ(Activate(), false);
  config.SetServerValues({{"both", "changed"}});
  EXPECT_EQ(config.GetValue("both").text, "server");
  ASSERT_EQ(Fetch(), TaskOutcome::Completed);
  EXPECT_EQ(config.GetValue("both").text, "server");
  EXPECT_EQ(Activate(), true);
  EXPECT_EQ(config.GetValue("both").text, "changed");
  // A fetch replaces the whole set instead of merging into it. The new server values lack this key
  // and it has no default, so it falls back to static.
  EXPECT_EQ(config.GetValue("remote_only").source, ValueSource::StaticValue);
}

TEST_F(RemoteConfigTest, ThrottlingLastsUntilItsEndTimeWhateverTheOutcome) {
  config.Configure({.fetchLatency = 0.5, .outcome = FetchOutcome::Throttled, .throttledFor = 60});
  // Sent at 0 and landing at 0.5, so 60 seconds of throttling end at 60.5.
  ASSERT_EQ(Fetch(), TaskOutcome::Faulted);
  EXPECT_DOUBLE_EQ(config.Info().throttledEndTime, 60.5);

  // Changing the configured outcome does not lift throttling already in force. The fetch sent at
  // 30 still fails, and the end stays at 60.5 instead of being extended.
  config.Configure({.fetchLatency = 0.5, .outcome = FetchOutcome::Success});
  Clock().Advance(30);
  ASSERT_EQ(Fetch(), TaskOutcome::Faulted);
  EXPECT_EQ(config.Info().lastFetchFailureReason, FetchFailureReason::Throttled);
  EXPECT_DOUBLE_EQ(config.Info().throttledEndTime, 60.5);

  // The end time itself is no longer throttled: a fetch sent at 60.5 succeeds and lands at 61.
  Clock().Advance(60.5);
  ASSERT_EQ(Fetch(), TaskOutcome::Completed);
  EXPECT_EQ(config.Info().lastFetchStatus, LastFetchStatus::Success);
  EXPECT_DOUBLE_EQ(config.Info().fetchTime, 61);
}

TEST_F(RemoteConfigTest, AFetchWhileForcedOfflineFailsWithAnError) {
  platform::Reachability::Instance().SetForcedOffline(true);
  ASSERT_EQ(Fetch(), TaskOutcome::Faulted);
  EXPECT_EQ(config.Info().lastFetchStatus, LastFetchStatus::Failure);
  EXPECT_EQ(config.Info().lastFetchFailureReason, FetchFailureReason::Error);
}

// The answer is decided when the server's reply would land, so a fetch sent just before a drop fails.
TEST_F(RemoteConfigTest, AFetchLandingInADropFailsAndOneAfterItSucceeds) {
  const double latency = config.Settings().fetchLatency;
  // The drop begins halfway through the fetch, so the network is up when the request is sent and
  // down when the reply lands. With a latency of 1, the drop would run from 0.5 to 10.5, and the
  // second fetch, sent at 11, would land after it.
  platform::Reachability::Instance().Configure({.drops = {{.at = latency / 2, .duration = 10}}});
  ASSERT_EQ(Fetch(), TaskOutcome::Faulted);
  EXPECT_EQ(config.Info().lastFetchFailureReason, FetchFailureReason::Error);
  Clock().Advance(10 + latency);
  ASSERT_EQ(Fetch(), TaskOutcome::Completed);
  EXPECT_EQ(config.Info().lastFetchStatus, LastFetchStatus::Success);
}

TEST_F(RemoteConfigTest, AYoungCacheAnswersAtOnceAndZeroExpirationAlwaysAsksTheServer) {
  config.SetServerValues({{"k", "1"}});
  ASSERT_EQ(Fetch(), TaskOutcome::Completed);
  const double firstFetch = config.Info().fetchTime;
  config.SetServerValues({{"k", "2"}});
  Clock().Advance(Clock().Now() + 10);

  // The cached values are 10 seconds old, well under the 3600 allowed, so this completes without
  // asking the server and the fetch time stays as it was.
  auto cached = StartFetch(3600);
  // Runs what is due now without moving time, which shows that a cached answer does not wait for
  // the fetch latency.
  Clock().Advance(Clock().Now());
  ASSERT_EQ(*cached, TaskOutcome::Completed);
  EXPECT_EQ(config.Info().fetchTime, firstFetch);

  // Fetch() passes an expiration of 0, so even this young cache is passed over and the changed
  // value arrives.
  ASSERT_EQ(Fetch(), TaskOutcome::Completed);
  EXPECT_GT(config.Info().fetchTime, firstFetch);
  EXPECT_EQ(Activate(), true);
  EXPECT_EQ(config.GetValue("k").text, "2");
}

TEST_F(RemoteConfigTest, CompletionsRunOnAWorkerAndMayReadValues) {
  config.SetServerValues({{"k", "v"}});
  std::atomic<bool> onWorker{false};
  std::string seen;
  // Both callbacks call back into the configuration, so completions must not run while it holds a
  // lock that those calls need. The activation is queued from inside the fetch's completion and
  // still runs within the single Advance below.
  config.FetchAsync(0, [&](TaskOutcome) {
    onWorker = std::this_thread::get_id() != mainThread;
    config.ActivateAsync([&](bool) { seen = config.GetValue("k").text; });
  });
  Clock().Advance(5);
  EXPECT_TRUE(onWorker.load());
  EXPECT_EQ(seen, "v");
}

TEST_F(RemoteConfigTest, ResetDropsRequestsInFlight) {
  config.SetServerValues({{"k", "v"}});
  auto outcome = StartFetch();
  bool defaultsDone = false;
  config.SetDefaultsAsync({{"k", "d"}}, [&] { defaultsDone = true; });
  // A fetch and a change of defaults are both pending here. Neither callback may run afterwards,
  // and the defaults must not take effect either.
  config.Reset();
  Clock().Advance(5);
  EXPECT_FALSE(outcome->has_value());
  EXPECT_FALSE(defaultsDone);
  EXPECT_EQ(config.GetValue("k").source, ValueSource::StaticValue);
  // Pending is also the status when no fetch has been made since the reset.
  EXPECT_EQ(config.Info().lastFetchStatus, LastFetchStatus::Pending);
}

TEST(RemoteConfigValue, Conversions) {
  constexpr auto R = ValueSource::RemoteValue;
  constexpr auto S = ValueSource::StaticValue;
  // Each text is read as a double, a whole number and a flag, with the expected result and success
  // of each. A failed conversion yields 0 or false.
  struct Case {
    const char* text;
    ValueSource source;
    double number;
    bool numberOk;
    int64_t whole;
    bool wholeOk;
    bool flag;
    bool flagOk;
  };
  // Spaces around the text and a single plus sign are accepted. Whole numbers must be written as
  // plain digits, so "3.0" and "1e3" are numbers but not whole ones. 9223372036854775807 is the
  // largest that fits; one more fails as a whole number and still reads as a double. "1e999" is
  // beyond a double's range, and "nan" and "inf" are refused. Flag words ignore case, and "2" is
  // not a flag. Empty text fails when it comes from the server but counts as a valid zero or false
  // when static.
  const Case cases[] = {
      {"20", R, 20, true, 20, true, false, false},
      {" -7 ", R, -7, true, -7, true, false, false},
      {"+3", R, 3, true, 3, true, false, false},
      {"0.25", R, 0.25, true, 0, false, false, false},
      {"1e3", R, 1000, true, 0, false, false, false},
      {"3.0", R, 3, true, 0, false, false, false},
      {"9223372036854775807", R, 9223372036854775807.0, true, INT64_MAX, true, false, false},
      {"9223372036854775808", R, 9223372036854775808.0, true, 0, false, false, false},
      {"1e999", R, 0, false, 0, false, false, false},
      {"nan", R, 0, false, 0, false, false, false},
      {"inf", R, 0, false, 0, false, false, false},
      {"12abc", R, 0, false, 0, false, false, false},
      {"--1", R, 0, false, 0, false, false, false},
      {"+-1", R, 0, false, 0, false, false, false},
      {"1", R, 1, true, 1, true, true, true},
      {"0", R, 0, true, 0, true, false, true},
      {"true", R, 0, false, 0, false, true, true},
      {"TRUE", R, 0, false, 0, false, true, true},
      {" Yes ", R, 0, false, 0, false, true, true},
      {"on", R, 0, false, 0, false, true, true},
      {"t", R, 0, false, 0, false, true, true},
      {"Y", R, 0, false, 0, false, true, true},
      {"False", R, 0, false, 0, false, false, true},
      {"no", R, 0, false, 0, false, false, true},
      {"OFF", R, 0, false, 0, false, false, true},
      {"f", R, 0, false, 0, false, false, true},
      {"n", R, 0, false, 0, false, false, true},
      {"2", R, 2, true, 2, true, false, false},
      {"truthy", R, 0, false, 0, false, false, false},
      {"", R, 0, false, 0, false, false, false},
      {"", S, 0, true, 0, true, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string("\"") + c.text + "\" " + ToString(c.source));
    const ConfigValue value{.text = c.text, .source = c.source};
    // Set to the opposite of what is expected, so a conversion that forgets to write the flag
    // fails the check.
    bool ok = !c.numberOk;
    EXPECT_EQ(value.DoubleValue(&ok), c.number);
    EXPECT_EQ(ok, c.numberOk);
    ok = !c.wholeOk;
    EXPECT_EQ(value.LongValue(&ok), c.whole);
    EXPECT_EQ(ok, c.wholeOk);
    ok = !c.flagOk;
    EXPECT_EQ(value.BooleanValue(&ok), c.flag);
    EXPECT_EQ(ok, c.flagOk);
    EXPECT_EQ(value.StringValue(), c.text);
  }
  // Without an ok flag a bad value still converts quietly.
  EXPECT_EQ(ConfigValue{.text = "x"}.LongValue(), 0);
}

TEST(RemoteConfigServerValues, ParsesScalarsAndKeepsNestedValuesAsJsonText) {
  engine::TestLogSink log;
  // Numbers and booleans become their JSON text, and strings lose their quotes. Lists and objects
  // are kept as compact JSON, so the space in [1, "a"] disappears. A null leaves its key out and
  // logs a warning, but the rest is still accepted.
  const auto values = RemoteConfig::ParseServerValues(R"({
      "dev_inter_ad_countdown": 30, "ratio": 0.5, "big": -12345678901234, "on": true, "off": false,
      "name": "abc", "empty": "", "list": [1, "a"], "nested": {"x": {"y": 1}}, "gone": null})");
  ASSERT_TRUE(values.has_value());
  const std::map<std::string, std::string> expected = {
      {"dev_inter_ad_countdown", "30"},
      {"ratio", "0.5"},
      {"big", "-12345678901234"},
      {"on", "true"},
      {"off", "false"},
      {"name", "abc"},
      {"empty", ""},
      {"list", R"([1,"a"])"},
      {"nested", R"({"x":{"y":1}})"},
  };
  EXPECT_EQ(*values, expected);
  EXPECT_EQ(log.Count(engine::LogLevel::Warning, "\"gone\" is null"), 1);
}

TEST(RemoteConfigServerValues, RejectsWhatIsNotOneObject) {
  // The brackets balance, so this is well-formed JSON and it is the depth alone that gets it
  // refused.
  const std::string deep =
      R"({"dev_level_show_rate": )" + std::string(20000, '[') + std::string(20000, ']') + "}";
  // Some of these are valid JSON, such as 42 and "text", but a set of server values has to be one
  // object with nothing after it.
  for (const std::string& bad :
       {std::string(""), std::string("{"), std::string("[1, 2]"), std::string("\"text\""), std::string("42"),
        std::string("{\"a\": 1} trailing"), deep}) {
    std::string error;
    EXPECT_FALSE(RemoteConfig::ParseServerValues(bad, &error).has_value()) << bad.substr(0, 40);
    EXPECT_FALSE(error.empty()) << bad.substr(0, 40);
    // The error must stay short even for the input of over 40000 characters, so it cannot quote
    // the text in full.
    EXPECT_LT(error.size(), 300u) << error;
  }
  std::string error;
  RemoteConfig::ParseServerValues(deep, &error);
  EXPECT_NE(error.find("nested deeper than 64 levels"), std::string::npos) << error;
}

TEST(RemoteConfigServerValues, ANullValueIsWarnedAboutWithTheStartOfItsKey) {
  engine::TestLogSink log;
  // A null is not a parse error, so the result is an empty map instead of no value. The key is
  // 100000 letters long, yet the warning has to fit in under 200 characters.
  const auto values = RemoteConfig::ParseServerValues("{\"" + std::string(100000, 'k') + "\": null}");
  ASSERT_TRUE(values.has_value());
  EXPECT_TRUE(values->empty());
  ASSERT_EQ(log.Lines().size(), 1u);
  EXPECT_LT(log.Lines()[0].text.size(), 200u);
}

TEST_F(RemoteConfigTest, LoadServerFileReplacesValuesOrKeepsThemWithAReason) {
  const auto folder =
      std::filesystem::temp_directory_path() / ("runway-remote-config-" + std::to_string(getpid()));
  std::filesystem::create_directories(folder);
  const auto good = folder / "remote.json";
  const auto bad = folder / "bad.json";
  // Each temporary stream closes at the end of its statement, so the text is on disk before the
  // files are loaded.
  std::ofstream(good) << R"({"dev_gameplay_countdown": 90})";
  std::ofstream(bad) << R"({"dev_gameplay_countdown": )";

  engine::TestLogSink log;
  std::string error;
  ASSERT_TRUE(config.LoadServerFile(good.string(), &error)) << error;
  // One file breaks off in mid-object and the other does not exist. The error is cleared each
  // time, so a reason left from the previous round cannot pass the check.
  for (const auto& path : {bad, folder / "missing.json"}) {
    error.clear();
    EXPECT_FALSE(config.LoadServerFile(path.string(), &error));
    EXPECT_NE(error.find(path.string()), std::string::npos) << error;
  }
  // Server values show only after a fetch and an activation. Reading 90 here proves that the two
  // failed loads left the good file's values in place.
  ASSERT_EQ(Fetch(), TaskOutcome::Completed);
  ASSERT_EQ(Activate(), true);
  EXPECT_EQ(config.GetValue("dev_gameplay_countdown").text, "90");
  std::filesystem::remove_all(folder);
}

}  // namespace
