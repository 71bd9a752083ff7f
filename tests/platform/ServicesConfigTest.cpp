#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "engine/Log.h"
#include "platform/ServicesConfig.h"
#include "platform/StandInTestSupport.h"

namespace {

using platform::ServicesConfig;
using platform::firebase::DependencyStatus;
using platform::firebase::FetchOutcome;

// Parses a text the test expects to be valid. On failure the parser's error is reported and a
// default config comes back, so the caller's own checks still run instead of touching an empty
// optional.
ServicesConfig ParseGood(const std::string& text) {
  std::string error;
  auto config = ServicesConfig::Parse(text, &error);
  EXPECT_TRUE(config.has_value()) << error;
  return config.value_or(ServicesConfig{});
}

TEST(ServicesConfigParse, ReadsEveryKeyOfTheFullForm) {
  engine::TestLogSink log;
  const ServicesConfig config = ParseGood(R"({
    "seed": 1,
    "firebase": {"dependency_delay": 0.7, "dependency_status": "UnavailableMissing", "jitter": 0.1},
    "remote_config": {"defaults_delay": 0.1, "fetch_latency": 2, "activate_delay": 0.2, "outcome": "throttled",
                      "throttled_for": 60, "jitter": 0.2},
    "messaging": {"token_delay": 1.5, "token": "abc", "jitter": 0.3,
                  "messages": [{"at": 5.0, "data": {"promo": "xmas", "count": 3, "flag": true, "deep": {"a": [1]}}},
                               {"at": 0, "from": "/topics/all", "message_id": "id-2"}]}
  })");
  // No log lines means that each key in the text was recognised, since an unknown one would leave
  // a warning.
  EXPECT_TRUE(log.Lines().empty());
  EXPECT_EQ(config.seed, 1u);
  // Exact comparison of doubles works here because the parsed text and the literal round to the
  // same value.
  EXPECT_EQ(config.firebase.dependencyDelay, 0.7);
  EXPECT_EQ(config.firebase.dependencyStatus, DependencyStatus::UnavailableMissing);
  EXPECT_EQ(config.firebase.jitter, 0.1);
  EXPECT_EQ(config.remoteConfig.defaultsDelay, 0.1);
  EXPECT_EQ(config.remoteConfig.fetchLatency, 2);
  EXPECT_EQ(config.remoteConfig.activateDelay, 0.2);
  EXPECT_EQ(config.remoteConfig.outcome, FetchOutcome::Throttled);
  EXPECT_EQ(config.remoteConfig.throttledFor, 60);
  EXPECT_EQ(config.remoteConfig.jitter, 0.2);
  EXPECT_EQ(config.messaging.tokenDelay, 1.5);
  EXPECT_EQ(config.messaging.token, "abc");
  EXPECT_EQ(config.messaging.jitter, 0.3);
  ASSERT_EQ(config.messaging.messages.size(), 2u);
  EXPECT_EQ(config.messaging.messages[0].at, 5);
  // Message data is a map of strings. A string value is taken as it is and other values become
  // compact JSON text, so the number 3 turns into the text 3 and the nested object loses its
  // spaces.
  EXPECT_EQ(config.messaging.messages[0].message.data,
            (std::map<std::string, std::string>{
                {"promo", "xmas"}, {"count", "3"}, {"flag", "true"}, {"deep", R"({"a":[1]})"}}));
  EXPECT_EQ(config.messaging.messages[1].message.from, "/topics/all");
  EXPECT_EQ(config.messaging.messages[1].message.messageId, "id-2");
}

TEST(ServicesConfigParse, ReadsTheNetworkAnswerAndItsDrops) {
  engine::TestLogSink log;
  const ServicesConfig config = ParseGood(R"({"network": {"reachability": "ReachableViaCarrierDataNetwork",
      "drops": [{"at": 5, "for": 10}, {"for": 0.5, "at": 0}]}})");
  EXPECT_TRUE(log.Lines().empty());
  EXPECT_EQ(config.network.reachability, platform::NetworkReachability::ReachableViaCarrierDataNetwork);
  ASSERT_EQ(config.network.drops.size(), 2u);
  EXPECT_EQ(config.network.drops[0].at, 5);
  EXPECT_EQ(config.network.drops[0].duration, 10);
  // Drops stay in the order of the file although the second one starts earlier, and the keys of a
  // drop may come in either order.
  EXPECT_EQ(config.network.drops[1].at, 0);
  EXPECT_EQ(config.network.drops[1].duration, 0.5);

  // The word interfaces means the same as leaving the key out: no fixed answer is stored, and the
  // optional stays empty.
  EXPECT_FALSE(ParseGood(R"({"network": {"reachability": "interfaces"}})").network.reachability.has_value());
  const ServicesConfig none = ParseGood("{}");
  EXPECT_FALSE(none.network.reachability.has_value());
  EXPECT_TRUE(none.network.drops.empty());
}

TEST(ServicesConfigParse, MissingKeysKeepTheDefaultsAndTopLevelJitterIsEverySectionsDefault) {
  const ServicesConfig empty = ParseGood("{}");
  EXPECT_FALSE(empty.seed.has_value());
  EXPECT_EQ(empty.firebase.dependencyDelay, 0.3);
  EXPECT_EQ(empty.firebase.dependencyStatus, DependencyStatus::Available);
  EXPECT_EQ(empty.remoteConfig.fetchLatency, 0.5);
  EXPECT_EQ(empty.remoteConfig.outcome, FetchOutcome::Success);
  EXPECT_EQ(empty.messaging.tokenDelay, 1.0);

  // The top-level jitter stands after the section in the text, yet the section's own 0.5 wins. The
  // default therefore must not overwrite what a section has set, whichever comes first.
  const ServicesConfig jittered = ParseGood(R"({"remote_config": {"jitter": 0.5}, "jitter": 0.25})");
  EXPECT_EQ(jittered.firebase.jitter, 0.25);
  EXPECT_EQ(jittered.messaging.jitter, 0.25);
  EXPECT_EQ(jittered.remoteConfig.jitter, 0.5);
}

TEST(ServicesConfigParse, UnknownKeysAreWarnedAboutAndIgnored) {
  engine::TestLogSink log;
  const ServicesConfig config =
      ParseGood(R"({"sede": 3, "remote_config": {"fetch_latncy": 9, "fetch_latency": 1},
      "messaging": {"messages": [{"at": 1, "payload": {}}]}})");
  // The misspelt key next to it neither changes this value nor stops the parse.
  EXPECT_EQ(config.remoteConfig.fetchLatency, 1);
  EXPECT_FALSE(config.seed.has_value());
  // A warning quotes the full path of the key, with the index for a list element, so that it can
  // be found in the file.
  for (const char* key :
       {"\"sede\"", "\"remote_config.fetch_latncy\"", "\"messaging.messages[0].payload\""}) {
    EXPECT_EQ(log.Count(engine::LogLevel::Warning, key), 1) << key;
  }
  // One line for each of the three unknown keys and no more, so the known keys beside them are not
  // reported.
  EXPECT_EQ(log.Lines().size(), 3u);

  log.Clear();
  // The key has 100000 characters and the warning must stay under 200, so one broken key cannot
  // flood the log.
  ParseGood("{\"" + std::string(100000, 'k') + "\": 1}");
  ASSERT_EQ(log.Lines().size(), 1u);
  EXPECT_LT(log.Lines()[0].text.size(), 200u) << "only the start of a long key";
}

TEST(ServicesConfigParse, BadValuesAreErrorsThatNameTheKey) {
  struct Case {
    // An owned string, not a pointer, because the long texts are built at run time and their
    // temporaries are gone once the table is initialised.
    std::string text;
    const char* expected;  // part of the error
  };
  // A bad value fails the whole parse, unlike an unknown key, which is only warned about. The path
  // in the expected text shows where: in a list of messages whose second entry has a negative
  // time, the error names messages[1].at.
  const Case cases[] = {
      {"", ""},
      {R"({"seed": )" + std::string(20000, '[') + std::string(20000, ']') + "}",
       "nested deeper than 64 levels"},
      {R"({"firebase": {"jitter": ")" + std::string(100000, 'x') + R"("}})",
       R"(firebase.jitter must be a fraction from 0 to 1, got "xxxx)"},
      {"{\"seed\": 1", ""},
      {"[1]", "the services file must be an object, got [1]"},
      {R"({"seed": -1})", "seed must be a whole number >= 0, got -1"},
      {R"({"seed": 1.5})", "seed must be a whole number >= 0"},
      {R"({"seed": "1"})", "seed must be a whole number >= 0"},
      {R"({"jitter": 1.5})", "jitter must be a fraction from 0 to 1, got 1.5"},
      {R"({"firebase": 3})", "firebase must be an object, got 3"},
      {R"({"firebase": {"dependency_delay": -0.1}})",
       "firebase.dependency_delay must be a number of seconds >= 0"},
      {R"({"firebase": {"dependency_delay": "0.3"}})",
       "firebase.dependency_delay must be a number of seconds"},
      {R"({"firebase": {"dependency_delay": true}})",
       "firebase.dependency_delay must be a number of seconds"},
      {R"({"firebase": {"dependency_status": "available"}})", "firebase.dependency_status must be one of"},
      {R"({"firebase": {"dependency_status": 0}})", "firebase.dependency_status must be one of"},
      {R"({"firebase": {"jitter": -0.5}})", "firebase.jitter must be a fraction from 0 to 1"},
      {R"({"remote_config": {"fetch_latency": -1}})",
       "remote_config.fetch_latency must be a number of seconds"},
      {R"({"remote_config": {"defaults_delay": null}})", "remote_config.defaults_delay must be a number"},
      {R"({"remote_config": {"activate_delay": -2}})", "remote_config.activate_delay must be a number"},
      {R"({"remote_config": {"throttled_for": -60}})", "remote_config.throttled_for must be a number"},
      {R"({"remote_config": {"outcome": "timeout"}})", "remote_config.outcome must be one of \"success\""},
      {R"({"messaging": {"token": 5}})", "messaging.token must be a string, got 5"},
      {R"({"messaging": {"token": ""}})", "messaging.token must be a string that is not empty"},
      {R"({"messaging": {"token_delay": -1}})", "messaging.token_delay must be a number"},
      {R"({"messaging": {"messages": {}}})", "messaging.messages must be an array"},
      {R"({"messaging": {"messages": [3]}})", "messaging.messages[0] must be an object"},
      {R"({"messaging": {"messages": [{"at": 1}, {"at": -1}]}})",
       "messaging.messages[1].at must be a number"},
      {R"({"messaging": {"messages": [{"data": []}]}})", "messaging.messages[0].data must be an object"},
      {R"({"messaging": {"messages": [{"from": 1}]}})", "messaging.messages[0].from must be a string"},
      {R"({"network": []})", "network must be an object"},
      {R"({"network": {"reachability": "wifi"}})", "network.reachability must be one of \"interfaces\""},
      {R"({"network": {"reachability": true}})", "network.reachability must be one of"},
      {R"({"network": {"drops": {"at": 5, "for": 10}}})", "network.drops must be an array"},
      {R"({"network": {"drops": [5]}})", "network.drops[0] must be an object"},
      {R"({"network": {"drops": [{"at": 5, "for": 1}, {"at": -5, "for": 1}]}})",
       "network.drops[1].at must be a number of seconds >= 0"},
      {R"({"network": {"drops": [{"at": 5, "for": "10"}]}})", "network.drops[0].for must be a number"},
      {R"({"network": {"drops": [{"at": 5}]}})", "network.drops[0] must be an object with \"at\" and \"for\""},
      {R"({"network": {"drops": [{"for": 5}]}})", "network.drops[0] must be an object with"},
      {R"({"network": {"drops": [)" + [] {
         std::string many;
         // The loop runs from 0 to 1000 inclusive and so builds 1001 drops, one over the limit.
         // The comma goes in front of each drop but the first, which keeps the array valid JSON,
         // so the count is what gets refused.
         for (int i = 0; i <= 1000; ++i) many += std::string(i ? "," : "") + R"({"at": 1, "for": 1})";
         return many;
       }() + "]}}",
       "network.drops must hold at most 1000 drops, got 1001"},
  };
  for (const Case& c : cases) {
    // A fresh string for each case, so a message left by the previous one cannot satisfy the
    // checks below.
    std::string error;
    EXPECT_FALSE(ServicesConfig::Parse(c.text, &error).has_value()) << c.text;
    EXPECT_FALSE(error.empty()) << c.text;
    EXPECT_NE(error.find(c.expected), std::string::npos) << c.text << " gave: " << error;
    // Two cases carry bad values of 40000 and 100000 characters, so quoting a value in full would
    // break this limit at once.
    EXPECT_LT(error.size(), 300u) << "only an excerpt of the bad value";
  }
}

TEST(ServicesConfigLoad, ReasonsStartWithThePath) {
  // The process id in the name keeps test processes that run at the same time out of each other's
  // folder.
  const auto folder =
      std::filesystem::temp_directory_path() / ("runway-services-" + std::to_string(getpid()));
  std::filesystem::create_directories(folder);
  const auto good = folder / "good.json";
  const auto bad = folder / "bad.json";
  // The temporary stream is closed at the end of the statement, so the text is on file before Load
  // opens it.
  std::ofstream(good) << R"({"seed": 4})";
  std::ofstream(bad) << R"({"seed": -4})";

  std::string error;
  auto config = ServicesConfig::Load(good.string(), &error);
  ASSERT_TRUE(config.has_value()) << error;
  EXPECT_EQ(config->seed, 4u);
  // One file that exists but holds a bad value and one that does not exist: both kinds of failure
  // have to name the path.
  for (const auto& path : {bad, folder / "missing.json"}) {
    error.clear();
    EXPECT_FALSE(ServicesConfig::Load(path.string(), &error).has_value());
    // A reverse search from position 0 can match only at the very start, so a result of 0 means
    // the error begins with the path.
    EXPECT_EQ(error.rfind(path.string(), 0), 0u) << error;
  }
  std::filesystem::remove_all(folder);
}

class ServicesConfigApply : public standins::DrivenClockTest {
 protected:
  using Times = std::map<std::string, double>;

  // The service clock times of a start-up like the game's: dependency check, then defaults, fetch and
  // activation in a chain, and the push token beside them.
  Times RunStartUp(const ServicesConfig& config, uint64_t fallbackSeed) {
    standins::ResetStandIns(platform::ServiceClock::Mode::Driven);
    config.Apply(fallbackSeed);
    // Shared between the callbacks, so the map stays alive as long as a service still holds one of
    // them, even after this function has returned a copy.
    auto times = std::make_shared<Times>();
    auto note = [times](const char* what) { (*times)[what] = platform::ServiceClock::Instance().Now(); };
    auto& remote = platform::firebase::RemoteConfig::DefaultInstance();
    // Each stage starts the next from its own callback and passes note on by value, because the
    // callback that started a stage has returned by the time that stage completes.
    platform::firebase::FirebaseApp::CheckAndFixDependenciesAsync([&remote, note](DependencyStatus) {
      note("dependencies");
      remote.SetDefaultsAsync({}, [&remote, note] {
        note("defaults");
        remote.FetchAsync(0, [&remote, note](platform::firebase::TaskOutcome) {
          note("fetch");
          remote.ActivateAsync([note](bool) { note("activate"); });
        });
      });
    });
    platform::firebase::Messaging::AddTokenReceivedListener([note](const auto&) { note("token"); });
    // 600 frames of a sixtieth of a second take the clock to 10 seconds, well past the last stage.
    // The recorded times are not rounded to frames, because a callback sees its own due time.
    for (int frame = 1; frame <= 600; ++frame) Clock().Advance(frame / 60.0);
    return *times;
  }
};

TEST_F(ServicesConfigApply, HandsTheSettingsToTheStandIns) {
  const ServicesConfig config = ParseGood(R"({"firebase": {"dependency_status": "UnavailableOther"},
      "remote_config": {"outcome": "pending"}, "messaging": {"token": "t-1"}})");
  config.Apply(9);
  EXPECT_EQ(platform::firebase::FirebaseApp::Settings().dependencyStatus, DependencyStatus::UnavailableOther);
  // The file gives no seed, so the fallback 9 is used.
  EXPECT_EQ(platform::firebase::FirebaseApp::Settings().seed, 9u);
  EXPECT_EQ(platform::firebase::RemoteConfig::DefaultInstance().Settings().outcome, FetchOutcome::Pending);
  EXPECT_EQ(platform::firebase::Messaging::Settings().token, "t-1");
  // Applied on top of the earlier config without a reset: the new settings have to replace the old
  // ones.
  ParseGood(R"({"network": {"reachability": "NotReachable"}})").Apply(9);
  EXPECT_EQ(platform::Reachability::Instance().CurrentReachability(), platform::NetworkReachability::NotReachable);
  ParseGood(R"({"seed": 3})").Apply(9);
  EXPECT_EQ(platform::Reachability::Instance().CurrentReachability(),
            platform::ReachabilityFromInterfaces(platform::ListNetworkInterfaces()))
      << "a file without the section goes back to the interfaces' answer";
  // Here the file has a seed of its own, and 3 wins over the fallback 9 in the services.
  EXPECT_EQ(platform::firebase::RemoteConfig::DefaultInstance().Settings().seed, 3u);
  EXPECT_EQ(platform::firebase::Messaging::Settings().seed, 3u);
}

TEST_F(ServicesConfigApply, ASeededJitteredRunRepeatsExactly) {
  const ServicesConfig config = ParseGood(R"({"jitter": 0.5})");
  const Times plain = RunStartUp(ParseGood("{}"), 0);
  // A stage that never fired would have no entry, and at() would throw below.
  ASSERT_EQ(plain.size(), 5u);
  // Without jitter the chain adds up: 0.3 for the check, 0.05 for the defaults, 0.5 for the fetch
  // and 0.05 for the activation. The token counts from 0 beside it and arrives at 1.0.
  EXPECT_DOUBLE_EQ(plain.at("dependencies"), 0.3);
  EXPECT_DOUBLE_EQ(plain.at("defaults"), 0.35);
  EXPECT_DOUBLE_EQ(plain.at("fetch"), 0.85);
  EXPECT_DOUBLE_EQ(plain.at("activate"), 0.9);
  EXPECT_DOUBLE_EQ(plain.at("token"), 1.0);

  const Times first = RunStartUp(config, 7);
  const Times again = RunStartUp(config, 7);
  const Times otherSeed = RunStartUp(config, 8);
  ASSERT_EQ(first.size(), 5u);
  // The maps are compared exactly, so the same seed must give the same delays down to the last
  // bit. A different seed need only change one of the five times.
  EXPECT_EQ(first, again);
  EXPECT_NE(first, otherSeed);
  // Each delay stays within half and half again of its plain length.
  const double dependencies = first.at("dependencies");
  // The fetch starts when the defaults are done, so its own length is the difference of the two
  // times. The plain 0.5 may become anything from 0.25 up to 0.75.
  const double fetch = first.at("fetch") - first.at("defaults");
  const double token = first.at("token");
  // A jitter of 0.5 multiplies a delay by something from 0.5 up to, but not including, 1.5, so 0.3
  // lands between 0.15 and 0.45. The comparison with the plain value catches jitter that is not
  // applied at all.
  EXPECT_TRUE(dependencies >= 0.15 && dependencies < 0.45 && dependencies != 0.3) << dependencies;
  EXPECT_TRUE(fetch >= 0.25 && fetch < 0.75) << fetch;
  EXPECT_TRUE(token >= 0.5 && token < 1.5 && token != 1.0) << token;
}

}  // namespace
