/*
 * Pins down how ContentLoader takes a request from key to callback. A request adds a reference to
 * its key, a worker reads and decodes the file, and Pump then runs the type's finisher and the
 * callbacks on the thread that calls it. Requests for one key share a single load and a single
 * object, and releasing the last reference cancels those still waiting. The tests force the
 * awkward timings with a closed gate, a single worker or a sentinel load whose delivery shows that
 * earlier jobs are over. Failures reach the callback as an empty pointer plus one logged error.
 */
#include <gtest/gtest.h>

#include <map>
#include <mutex>
#include <nlohmann/json.hpp>
#include <set>
#include <thread>
#include <vector>

#include "engine/Content.h"
#include "engine/ContentJson.h"
#include "engine/ContentTestSupport.h"
#include "engine/Log.h"

namespace engine {
namespace {

using test::FixtureContent;
using test::Gate;
using test::Probe;
using test::ProbeAsset;
using test::PumpUntil;
using test::ScratchFolder;
using test::WaitUntil;

class ContentLoaderTest : public ::testing::Test {
 protected:
  TestLogSink log;
  // The fixture is constructed on the thread that runs the test body, which is also the one that
  // pumps, so callbacks are expected to report this id.
  std::thread::id mainThread = std::this_thread::get_id();
};

TEST_F(ContentLoaderTest, LoadsTextAndJsonAndCompletesOnPumpOnTheCallingThread) {
  ContentLoader loader(FixtureContent());
  std::shared_ptr<TextAsset> text;
  std::shared_ptr<JsonAsset> json;
  std::vector<std::thread::id> callbackThreads;
  auto textHandle = loader.LoadAsync<TextAsset>("hello", [&](std::shared_ptr<TextAsset> a) {
    text = a;
    callbackThreads.push_back(std::this_thread::get_id());
  });
  auto jsonHandle = loader.LoadAsync<JsonAsset>("catalogues/hats", [&](std::shared_ptr<JsonAsset> a) {
    json = a;
    callbackThreads.push_back(std::this_thread::get_id());
  });
  // This holds even if a worker has already finished, because a handle is completed by Pump and
  // none has run yet.
  EXPECT_FALSE(textHandle.IsDone());
  EXPECT_TRUE(loader.IsLoading("hello"));

  ASSERT_TRUE(PumpUntil(loader, [&] { return textHandle.IsDone() && jsonHandle.IsDone(); }));
  ASSERT_TRUE(text);
  EXPECT_EQ(text->text(), "hello, runway\n");
  EXPECT_EQ(text->key(), "hello");
  EXPECT_EQ(textHandle.Result(), text);
  ASSERT_TRUE(json);
  EXPECT_EQ(json->document().at("listHat").at(1).at("itemId").get<int>(), 101);
  EXPECT_EQ(json->key(), "catalogues/hats");
  EXPECT_TRUE(loader.IsLoaded("hello"));
  EXPECT_FALSE(loader.IsLoading("hello"));
  ASSERT_EQ(callbackThreads.size(), 2u);
  for (auto id : callbackThreads) EXPECT_EQ(id, mainThread);
  // A successful load writes nothing to the log, not even for the extension that had to be tried
  // to find the file.
  EXPECT_TRUE(log.Lines().empty());
}

TEST_F(ContentLoaderTest, DecodesOnAWorkerAndDeliversOnlyInsidePump) {
  Probe probe;
  ContentLoader loader(FixtureContent());
  probe.Register(loader);
  bool called = false;
  auto handle = loader.LoadAsync<ProbeAsset>("hello", [&](std::shared_ptr<ProbeAsset>) { called = true; });

  // The file is read and decoded without any Pump, but nothing is delivered until one runs.
  ASSERT_TRUE(WaitUntil([&] { return probe.decodes == 1; }));
  // The probe raises its counter before it builds the asset, so the count alone does not mean the
  // job is over. The pause lets the worker finish and gives a delivery outside Pump time to show
  // itself.
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  EXPECT_FALSE(called);
  EXPECT_FALSE(handle.IsDone());

  ASSERT_TRUE(PumpUntil(loader, [&] { return called; }));
  ASSERT_TRUE(handle.Result());
  EXPECT_NE(handle.Result()->decodedOn, mainThread);
}

TEST_F(ContentLoaderTest, ResolvesKeysWithOrWithoutExtension) {
  struct Case {
    const char* key;
    const char* text;
  };
  const Case cases[] = {
      {"hello", "hello, runway\n"},
      {"hello.txt", "hello, runway\n"},
      {"exact", "file without extension\n"},  // the key as written wins over an extension
      {"exact.json", "{\"exact\": true}\n"},
      {"catalogues/hats", "{\"listHat\": [{\"type\": 0, \"itemId\": 0}, {\"type\": 1, \"itemId\": 101}]}\n"},
  };
  // One loader serves all the cases, so "hello" and "hello.txt" are loaded side by side as two
  // keys that lead to the same file.
  ContentLoader loader(FixtureContent());
  for (const auto& c : cases) {
    SCOPED_TRACE(c.key);
    auto handle = loader.LoadAsync<TextAsset>(c.key);
    ASSERT_TRUE(PumpUntil(loader, [&] { return handle.IsDone(); }));
    ASSERT_TRUE(handle.Result());
    EXPECT_EQ(handle.Result()->text(), c.text);
  }
  EXPECT_TRUE(log.Lines().empty());
}

TEST_F(ContentLoaderTest, RequestForALoadingKeyJoinsIt) {
  Gate gate;
  Probe probe;
  ContentLoader loader(FixtureContent());
  // With the gate closed the first load cannot finish, so the second request is certain to find it
  // still running. Each request counts, which makes two references, but the file is decoded once.
  probe.gate = &gate;
  probe.Register(loader);
  std::shared_ptr<ProbeAsset> first, second;
  auto a = loader.LoadAsync<ProbeAsset>("hello", [&](std::shared_ptr<ProbeAsset> p) { first = p; });
  auto b = loader.LoadAsync<ProbeAsset>("hello", [&](std::shared_ptr<ProbeAsset> p) { second = p; });
  EXPECT_TRUE(loader.IsLoading("hello"));
  EXPECT_EQ(loader.ReferenceCount("hello"), 2);
  gate.Open();

  ASSERT_TRUE(PumpUntil(loader, [&] { return a.IsDone() && b.IsDone(); }));
  EXPECT_EQ(probe.decodes, 1);
  ASSERT_TRUE(first);
  EXPECT_EQ(first, second);
}

TEST_F(ContentLoaderTest, RequestForALoadedKeyCompletesOnTheNextPumpWithTheSameObject) {
  Probe probe;
  ContentLoader loader(FixtureContent());
  probe.Register(loader);
  auto a = loader.LoadAsync<ProbeAsset>("hello");
  ASSERT_TRUE(PumpUntil(loader, [&] { return a.IsDone(); }));

  std::shared_ptr<ProbeAsset> joined;
  auto b = loader.LoadAsync<ProbeAsset>("hello", [&](std::shared_ptr<ProbeAsset> p) { joined = p; });
  // A loaded key could be answered on the spot, but the result is held until Pump so that a
  // callback never runs inside LoadAsync.
  EXPECT_FALSE(b.IsDone());
  EXPECT_FALSE(joined);
  EXPECT_EQ(loader.Pump(), 1);
  ASSERT_TRUE(joined);
  EXPECT_EQ(joined, a.Result());
  EXPECT_EQ(probe.decodes, 1);
  EXPECT_EQ(loader.ReferenceCount("hello"), 2);
}

TEST_F(ContentLoaderTest, DeliversInCompletionOrder) {
  Gate gate;
  Probe probe;
  ContentLoader loader(FixtureContent(), 1);  // one worker: reads finish in request order
  std::vector<std::string> order;
  // The returned callback runs long after this call has ended, so it keeps its own copy of the
  // key; only the list is shared by reference.
  auto note = [&](const std::string& key) { return [&order, key](auto) { order.push_back(key); }; };

  auto warm = loader.LoadAsync<TextAsset>("hello");
  ASSERT_TRUE(PumpUntil(loader, [&] { return warm.IsDone(); }));

  // The warm-up load is done by now, so the gate holds only the probe loads that follow.
  probe.gate = &gate;
  probe.Register(loader);
  // Asked for first, but finishes last: a loaded key completes on the very next Pump.
  auto slow = loader.LoadAsync<ProbeAsset>("exact", note("exact"));
  auto quick = loader.LoadAsync<TextAsset>("hello", note("hello"));
  // The only worker is stuck on "exact" at the gate, while "hello" is already loaded and needs no
  // worker, so this Pump delivers "hello" alone.
  loader.Pump();
  EXPECT_EQ(order, std::vector<std::string>{"hello"});
  gate.Open();
  auto c1 = loader.LoadAsync<ProbeAsset>("catalogues/hats", note("catalogues/hats"));
  auto c2 = loader.LoadAsync<ProbeAsset>("broken", note("broken"));
  ASSERT_TRUE(PumpUntil(loader, [&] { return slow.IsDone() && c1.IsDone() && c2.IsDone(); }));
  // The rest follow in the order the single worker took them: "exact" was first in the queue, then
  // the two requested after the gate opened.
  EXPECT_EQ(order, (std::vector<std::string>{"hello", "exact", "catalogues/hats", "broken"}));
}

// A headless run must not depend on which worker finishes first.
TEST_F(ContentLoaderTest, WaitingForTheWorkersDeliversInRequestOrder) {
  struct Marked : Asset {};
  Gate gate;
  std::mutex mutex;
  std::vector<std::string> decoded;
  // Two workers are needed here: one waits at the gate with "exact" while the other gets through
  // "hello".
  ContentLoader loader(FixtureContent(), 2);
  loader.RegisterType<Marked>({
      .decode = [&](const std::string& key, std::string) -> std::shared_ptr<Asset> {
        if (key == "exact") gate.Wait();
        std::lock_guard lock(mutex);
        decoded.push_back(key);
        return std::make_shared<Marked>();
      },
      .extensions = {".txt", ".json"},
  });
  // From here Pump waits for outstanding jobs and delivers by request order rather than by which
  // job ended first.
  loader.SetWaitForWorkers(true);
  std::vector<std::string> order;
  auto note = [&](const std::string& key) { return [&order, key](auto) { order.push_back(key); }; };
  loader.LoadAsync<Marked>("exact", note("exact"));
  // A refused key gives the workers nothing to decode, yet it must keep its place between the two
  // real loads.
  loader.LoadAsync<Marked>("../refused", note("../refused"));
  loader.LoadAsync<Marked>("hello", note("hello"));
  // Opening the gate only after "hello" has been decoded fixes the finishing order as the reverse
  // of the request order. Without this wait "exact" might end first and the test would prove
  // nothing. The list is written by workers, hence the lock.
  ASSERT_TRUE(WaitUntil([&] {
    std::lock_guard lock(mutex);
    return decoded.size() == 1;
  }));
  gate.Open();
  // One Pump delivers all three requests, the refused one included.
  EXPECT_EQ(loader.Pump(), 3);
  EXPECT_EQ(decoded, (std::vector<std::string>{"hello", "exact"}));
  EXPECT_EQ(order, (std::vector<std::string>{"exact", "../refused", "hello"}));
}

TEST_F(ContentLoaderTest, ARequestFromInsideACallbackCompletesOnALaterPump) {
  ContentLoader loader(FixtureContent());
  LoadHandle<TextAsset> inner;
  int nestedPump = -1;
  auto outer = loader.LoadAsync<TextAsset>("hello", [&](auto) {
    // The key is loaded at this point, so the inner request is ready at once. It still has to wait
    // for a later Pump, or a callback that keeps asking for more could hold a single Pump forever.
    inner = loader.LoadAsync<TextAsset>("hello");
    // A Pump called from inside a callback delivers nothing and returns 0, so callbacks do not
    // nest.
    nestedPump = loader.Pump();
  });
  ASSERT_TRUE(PumpUntil(loader, [&] { return outer.IsDone(); }));
  EXPECT_EQ(nestedPump, 0);
  EXPECT_FALSE(inner.IsDone());
  EXPECT_EQ(loader.Pump(), 1);
  EXPECT_EQ(inner.Result(), outer.Result());
}

TEST_F(ContentLoaderTest, ReleaseForgetsAtZeroAndAReloadReadsAgain) {
  Probe probe;
  ContentLoader loader(FixtureContent());
  probe.Register(loader);
  auto a = loader.LoadAsync<ProbeAsset>("hello");
  auto b = loader.LoadAsync<ProbeAsset>("hello");
  ASSERT_TRUE(PumpUntil(loader, [&] { return a.IsDone() && b.IsDone(); }));
  // Besides showing that holders keep their asset, this keeps the old object alive during the
  // reload. Its address cannot be reused, so the pointer comparison at the end really tells two
  // objects apart.
  std::shared_ptr<ProbeAsset> held = a.Result();

  EXPECT_TRUE(loader.Release("hello"));
  EXPECT_TRUE(loader.IsLoaded("hello"));
  EXPECT_EQ(loader.ReferenceCount("hello"), 1);
  EXPECT_TRUE(loader.Release("hello"));
  EXPECT_FALSE(loader.IsLoaded("hello"));
  EXPECT_EQ(loader.ReferenceCount("hello"), 0);
  EXPECT_EQ(held->text, "hello, runway\n");  // holders keep theirs

  // One release too many returns false and logs a single warning; the count stays at zero.
  EXPECT_FALSE(loader.Release("hello"));
  EXPECT_EQ(log.Count(LogLevel::Warning, "\"hello\""), 1);

  auto c = loader.LoadAsync<ProbeAsset>("hello");
  ASSERT_TRUE(PumpUntil(loader, [&] { return c.IsDone(); }));
  EXPECT_EQ(probe.decodes, 2);
  EXPECT_NE(c.Result(), held);
}

// Releasing a level's templates between levels must not let a load that was still running bring one
// back, neither through its callback nor into the loader's table.
TEST_F(ContentLoaderTest, ReleaseWhileLoadingCancelsAndTheLateResultIsDropped) {
  Gate gate;
  Probe probe;
  ContentLoader loader(FixtureContent(), 1);
  probe.gate = &gate;
  probe.Register(loader);
  int lateCalls = 0;
  auto a = loader.LoadAsync<ProbeAsset>("hello", [&](auto) { ++lateCalls; });
  auto b = loader.LoadAsync<ProbeAsset>("hello", [&](auto) { ++lateCalls; });
  ASSERT_TRUE(loader.Release("hello"));
  EXPECT_FALSE(a.IsDone()) << "one reference is left, so the load goes on";
  ASSERT_TRUE(loader.Release("hello"));

  // The last release completes both handles at once, without a Pump. A cancelled handle counts as
  // done, so code that waits for IsDone must also check IsCancelled or the result.
  EXPECT_TRUE(a.IsDone());
  EXPECT_TRUE(a.IsCancelled());
  EXPECT_TRUE(b.IsCancelled());
  EXPECT_FALSE(a.Result());
  EXPECT_FALSE(loader.IsLoading("hello"));

  gate.Open();
  // One worker runs jobs in order, so once this one is delivered the stale result has been seen.
  auto sentinel = loader.LoadAsync<ProbeAsset>("catalogues/hats");
  ASSERT_TRUE(PumpUntil(loader, [&] { return sentinel.IsDone(); }));
  EXPECT_EQ(lateCalls, 0);
  EXPECT_FALSE(loader.IsLoaded("hello"));
  EXPECT_EQ(loader.ReferenceCount("hello"), 0);
  // The cancelled "hello" was still decoded as number 1 and the sentinel as number 2. The reload
  // below must therefore carry serial 3, which shows that it was decoded afresh and did not pick
  // up the stale result.
  EXPECT_EQ(probe.decodes, 2);

  auto again = loader.LoadAsync<ProbeAsset>("hello");
  ASSERT_TRUE(PumpUntil(loader, [&] { return again.IsDone(); }));
  ASSERT_TRUE(again.Result());
  EXPECT_EQ(again.Result()->serial, 3);
}

TEST_F(ContentLoaderTest, ReleaseBeforeTheNextPumpCancelsARequestForALoadedKey) {
  ContentLoader loader(FixtureContent());
  auto a = loader.LoadAsync<TextAsset>("hello");
  ASSERT_TRUE(PumpUntil(loader, [&] { return a.IsDone(); }));
  bool called = false;
  auto b = loader.LoadAsync<TextAsset>("hello", [&](auto) { called = true; });
  // Two references exist, the delivered one of a and the waiting one of b, so it takes two
  // releases to reach zero and cancel b.
  loader.Release("hello");
  loader.Release("hello");
  EXPECT_TRUE(b.IsCancelled());
  // The cancelled request is taken out of the count Pump returns, not delivered with an empty
  // pointer.
  EXPECT_EQ(loader.Pump(), 0);
  EXPECT_FALSE(called);
  EXPECT_TRUE(a.Result()) << "a request delivered earlier keeps its result";
}

TEST_F(ContentLoaderTest, ReleasingFromACallbackCancelsTheOtherWaiters) {
  ContentLoader loader(FixtureContent());
  int later = 0;
  auto a = loader.LoadAsync<TextAsset>("hello", [&](auto) {
    // Both requests hold a reference, so these two calls forget the key while Pump is still going
    // through its waiters. The second waiter must be cancelled and skipped, even though its result
    // was ready.
    loader.Release("hello");
    loader.Release("hello");
  });
  auto b = loader.LoadAsync<TextAsset>("hello", [&](auto) { ++later; });
  ASSERT_TRUE(PumpUntil(loader, [&] { return a.IsDone(); }));
  EXPECT_TRUE(b.IsCancelled());
  EXPECT_EQ(later, 0);
  EXPECT_FALSE(loader.IsLoaded("hello"));
}

TEST_F(ContentLoaderTest, FailedLoadsDeliverNothingAndLogOneErrorNamingTheKey) {
  struct Case {
    const char* key;
    bool asJson;
    const char* message;
  };
  const Case cases[] = {
      {"nope", false, "no file"},
      {"catalogues", false, "no file"},  // a folder is not an asset
      {"broken", true, "cannot decode"},
      {"empty", true, "cannot decode"},
      {"exact", true, "cannot decode"},  // plain text under a JSON request
      {"deep", true, "nested deeper than 64 levels"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.key);
    // A sink for each case, so that the line count below covers this case alone.
    TestLogSink caseLog;
    ContentLoader loader(FixtureContent());
    int calls = 0;
    bool gotSomething = false;
    // Generic in the asset type, so the same callback serves the text and the JSON requests.
    auto onDone = [&](auto asset) {
      ++calls;
      gotSomething = gotSomething || asset != nullptr;
    };
    bool done = false;
    if (c.asJson) {
      auto a = loader.LoadAsync<JsonAsset>(c.key, onDone);
      auto b = loader.LoadAsync<JsonAsset>(c.key, onDone);
      done = PumpUntil(loader, [&] { return a.IsDone() && b.IsDone(); });
    } else {
      auto a = loader.LoadAsync<TextAsset>(c.key, onDone);
      auto b = loader.LoadAsync<TextAsset>(c.key, onDone);
      done = PumpUntil(loader, [&] { return a.IsDone() && b.IsDone(); });
    }
    ASSERT_TRUE(done);
    EXPECT_EQ(calls, 2);
    EXPECT_FALSE(gotSomething);
    // Two requests shared the failed load, and both callbacks ran, but the failure is logged once
    // and not once per request.
    ASSERT_EQ(caseLog.Lines().size(), 1u);
    EXPECT_EQ(caseLog.Lines()[0].level, LogLevel::Error);
    EXPECT_NE(caseLog.Lines()[0].text.find(std::string("\"") + c.key + "\""), std::string::npos);
    EXPECT_NE(caseLog.Lines()[0].text.find(c.message), std::string::npos) << caseLog.Lines()[0].text;
    EXPECT_LT(caseLog.Lines()[0].text.size(), 300u) << "the file itself stays out of the log";
    EXPECT_FALSE(loader.IsLoaded(c.key));
    EXPECT_FALSE(loader.IsLoading(c.key));
    // A failed load keeps the references its requests took. Each caller still owes a Release, just
    // as after a success.
    EXPECT_EQ(loader.ReferenceCount(c.key), 2);

    // The loader keeps working.
    auto fine = loader.LoadAsync<TextAsset>("hello");
    ASSERT_TRUE(PumpUntil(loader, [&] { return fine.IsDone(); }));
    EXPECT_TRUE(fine.Result());
  }
}

TEST_F(ContentLoaderTest, ANewRequestRetriesAFailedKey) {
  ScratchFolder folder;
  ContentLoader loader(folder.Path());
  auto a = loader.LoadAsync<TextAsset>("late");
  ASSERT_TRUE(PumpUntil(loader, [&] { return a.IsDone(); }));
  EXPECT_FALSE(a.Result());

  // The file appears only after the first attempt has failed, so success below proves that the
  // loader looks at the disk again and does not remember the failure.
  folder.Write("late.txt", "here now");
  auto b = loader.LoadAsync<TextAsset>("late");
  ASSERT_TRUE(PumpUntil(loader, [&] { return b.IsDone(); }));
  ASSERT_TRUE(b.Result());
  EXPECT_EQ(b.Result()->text(), "here now");
  // The failed request's reference is still there and the retry adds its own, which makes two.
  EXPECT_EQ(loader.ReferenceCount("late"), 2);
}

TEST_F(ContentLoaderTest, CustomTypeFailuresAreLoggedOnce) {
  struct Case {
    const char* name;
    const char* failOnText;
    bool returnNothing;
    int finisher;  // 0 none, 1 throws, 2 gives nothing
    const char* message;
  };
  const Case cases[] = {
      {"decoder throws", "hello, runway\n", false, 0, "probe refuses this text"},
      {"decoder gives nothing", "", true, 0, "cannot decode"},
      {"finisher throws", "", false, 1, "finisher broke"},
      {"finisher gives nothing", "", false, 2, "cannot finish"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TestLogSink caseLog;
    Probe probe;
    ContentLoader loader(FixtureContent());
    // The probe has to be set up before the request, since a worker may read these fields as soon
    // as the load is queued.
    probe.failOnText = c.failOnText;
    probe.returnNothing = c.returnNothing;
    AssetTypeDesc extra;
    if (c.finisher == 1)
      extra.finish = [](std::shared_ptr<Asset>) -> std::shared_ptr<Asset> {
        throw std::runtime_error("finisher broke");
      };
    if (c.finisher == 2) extra.finish = [](std::shared_ptr<Asset>) { return std::shared_ptr<Asset>(); };
    // Register fills in the decoder and, as none are given, the extensions; the finisher chosen
    // above passes through unchanged.
    probe.Register(loader, std::move(extra));
    bool called = false;
    auto handle = loader.LoadAsync<ProbeAsset>("hello", [&](auto asset) { called = !asset; });
    ASSERT_TRUE(PumpUntil(loader, [&] { return handle.IsDone(); }));
    EXPECT_TRUE(called);
    // The key and the cause are each expected in one error, whether the failure came from the
    // decoder on a worker or from the finisher during Pump.
    EXPECT_EQ(caseLog.Count(LogLevel::Error, "\"hello\""), 1);
    EXPECT_EQ(caseLog.Count(LogLevel::Error, c.message), 1);
  }
}

// Stands for a scene-object template: decoded on a worker into a description, built on the main thread.
struct BuiltAsset : Asset {
  std::string from;
  std::thread::id decodedOn;
  std::thread::id builtOn;
};

TEST_F(ContentLoaderTest, FinisherRunsOnTheMainThreadBeforeCallbacksAndMayReplaceTheAsset) {
  ContentLoader loader(FixtureContent());
  std::vector<std::string> steps;
  loader.RegisterType<BuiltAsset>({
      .decode = [](const std::string&, std::string bytes) -> std::shared_ptr<Asset> {
        auto description = std::make_shared<ProbeAsset>();
        description->text = std::move(bytes);
        description->decodedOn = std::this_thread::get_id();
        return description;
      },
      .finish = [&](std::shared_ptr<Asset> decoded) -> std::shared_ptr<Asset> {
        steps.push_back("finish");
        // The decoder hands over a ProbeAsset although the registered type is BuiltAsset; only
        // what the finisher returns has to be of the registered type. The cast to a reference
        // throws if the description is of another type.
        const auto& description = dynamic_cast<const ProbeAsset&>(*decoded);
        auto built = std::make_shared<BuiltAsset>();
        built->from = description.text;
        built->decodedOn = description.decodedOn;
        built->builtOn = std::this_thread::get_id();
        return built;
      },
      .extensions = {".txt"},
  });
  auto handle = loader.LoadAsync<BuiltAsset>(
      "hello", [&](std::shared_ptr<BuiltAsset> b) { steps.push_back(b ? "done" : "empty"); });
  ASSERT_TRUE(PumpUntil(loader, [&] { return handle.IsDone(); }));
  // The finisher runs once and before the callback, so a callback never sees the bare description.
  EXPECT_EQ(steps, (std::vector<std::string>{"finish", "done"}));
  auto built = handle.Result();
  ASSERT_TRUE(built);
  EXPECT_EQ(built->from, "hello, runway\n");
  // Neither the decoder nor the finisher sets a key, so the loader must put it on the object that
  // the finisher returned, not just on the decoded one.
  EXPECT_EQ(built->key(), "hello");
  EXPECT_EQ(built->builtOn, mainThread);
  EXPECT_NE(built->decodedOn, mainThread);
}

TEST_F(ContentLoaderTest, RegisteringATypeWithoutADecoderThrows) {
  ContentLoader loader(FixtureContent());
  // The missing decoder is reported when the type is registered, on the caller's thread, and not
  // at the first load.
  EXPECT_THROW(loader.RegisterType<BuiltAsset>({}), std::logic_error);
}

TEST_F(ContentLoaderTest, ARequestOfAnotherKindGetsNothing) {
  ContentLoader loader(FixtureContent());
  auto text = loader.LoadAsync<TextAsset>("catalogues/hats");
  ASSERT_TRUE(PumpUntil(loader, [&] { return text.IsDone(); }));
  bool calledEmpty = false;
  // The key is already loaded as text. The loader does not read the file a second time as JSON; it
  // answers this request with nothing and leaves the text asset as it was.
  auto json = loader.LoadAsync<JsonAsset>("catalogues/hats", [&](auto a) { calledEmpty = !a; });
  ASSERT_TRUE(PumpUntil(loader, [&] { return json.IsDone(); }));
  EXPECT_TRUE(calledEmpty);
  EXPECT_FALSE(json.Result());
  EXPECT_TRUE(text.Result());
  EXPECT_EQ(log.Count(LogLevel::Error, "\"catalogues/hats\" is not of the requested kind"), 1);
  // The mismatched request took a reference too and has to release it like any other.
  EXPECT_EQ(loader.ReferenceCount("catalogues/hats"), 2);
}

TEST_F(ContentLoaderTest, AThrowingCallbackIsLoggedAndTheOthersStillRun) {
  ContentLoader loader(FixtureContent());
  bool second = false;
  // The exception must stay inside Pump: if it got out, the second waiter would never be called.
  // The handle has its result all the same, as the last check shows.
  auto a = loader.LoadAsync<TextAsset>("hello", [](auto) { throw std::runtime_error("callback broke"); });
  auto b = loader.LoadAsync<TextAsset>("hello", [&](auto) { second = true; });
  ASSERT_TRUE(PumpUntil(loader, [&] { return b.IsDone(); }));
  EXPECT_TRUE(second);
  EXPECT_EQ(log.Count(LogLevel::Error, "callback broke"), 1);
  EXPECT_TRUE(a.Result());
}

TEST_F(ContentLoaderTest, LoadingAnUnregisteredTypeThrows) {
  struct Unregistered : Asset {};
  ContentLoader loader(FixtureContent());
  try {
    loader.LoadAsync<Unregistered>("hello");
    FAIL() << "expected std::logic_error";
  } catch (const std::logic_error& e) {
    EXPECT_NE(std::string(e.what()).find("RegisterType"), std::string::npos);
  }
  // The exception comes before the key is counted, so the caller has nothing to release.
  EXPECT_EQ(loader.ReferenceCount("hello"), 0);
}

TEST_F(ContentLoaderTest, KeysThatCouldLeaveTheRootAreRefused) {
  // The null byte case needs its explicit length, 5 + 1 + 4 = 10 characters. Built from a plain
  // literal the string would end at the null and be "hello", a valid key.
  const std::string badKeys[] = {
      "../x", "/etc/passwd", "a/../../b", "",       "a\\b",    std::string("hello\0.txt", 10),
      "..",   "a//b",        "./hello",   "hello/", "hel\nlo",
  };
  Probe probe;
  ContentLoader loader(FixtureContent());
  probe.Register(loader);
  for (const auto& key : badKeys) {
    // PrintToString escapes the null byte and the line break, which would garble the trace if
    // printed raw.
    SCOPED_TRACE(testing::PrintToString(key));
    log.Clear();
    EXPECT_FALSE(ContentLoader::KeyProblem(key).empty());
    int calls = 0;
    bool gotSomething = false;
    auto handle = loader.LoadAsync<ProbeAsset>(key, [&](auto a) {
      ++calls;
      gotSomething = a != nullptr;
    });
    EXPECT_EQ(calls, 0) << "completion stays asynchronous";
    // The error is logged during the request itself, while the empty answer waits for the Pump
    // below.
    EXPECT_EQ(log.Count(LogLevel::Error, "invalid key"), 1);
    EXPECT_EQ(loader.Pump(), 1);
    EXPECT_EQ(calls, 1);
    EXPECT_FALSE(gotSomething);
    EXPECT_TRUE(handle.IsDone());
    // A refused key is never counted, unlike a valid key whose file is missing, so there is
    // nothing to release.
    EXPECT_EQ(loader.ReferenceCount(key), 0);
  }
  EXPECT_EQ(probe.decodes, 0);

  // Dots are refused only when they make up a whole segment. Inside a name, as in "c..d", or at
  // its start, as in ".hidden", they are allowed.
  for (const char* good : {"hello", "catalogues/hats", "a.b/c..d", "x/.hidden"})
    EXPECT_EQ(ContentLoader::KeyProblem(good), "") << good;
}

TEST_F(ContentLoaderTest, ManyConcurrentLoadsAreAllDelivered) {
  constexpr int kKeys = 200;
  ScratchFolder folder;
  for (int i = 0; i < kKeys; ++i) folder.Write("items/item_" + std::to_string(i) + ".txt", std::to_string(i));
  Probe probe;
  ContentLoader loader(folder.Path(), 4);
  probe.Register(loader);

  std::map<std::string, std::vector<std::shared_ptr<ProbeAsset>>> delivered;
  int offThread = 0;
  std::vector<LoadHandle<ProbeAsset>> handles;
  // The second round asks for the same 200 keys again, so 400 requests should end in 200 decodes,
  // whether a request joins a running load or finds a finished one.
  for (int round = 0; round < 2; ++round) {
    for (int i = 0; i < kKeys; ++i) {
      std::string key = "items/item_" + std::to_string(i);
      // The key is local to the loop and must be copied. The map and the counter need no lock as
      // long as callbacks run on the pumping thread, which offThread checks.
      handles.push_back(loader.LoadAsync<ProbeAsset>(key, [&, key](std::shared_ptr<ProbeAsset> p) {
        delivered[key].push_back(p);
        if (std::this_thread::get_id() != mainThread) ++offThread;
      }));
    }
  }
  ASSERT_TRUE(PumpUntil(loader, [&] {
    for (const auto& h : handles)
      if (!h.IsDone()) return false;
    return true;
  }));
  EXPECT_EQ(probe.decodes, kKeys);
  EXPECT_EQ(offThread, 0);
  ASSERT_EQ(delivered.size(), static_cast<std::size_t>(kKeys));
  for (int i = 0; i < kKeys; ++i) {
    const auto& got = delivered["items/item_" + std::to_string(i)];
    ASSERT_EQ(got.size(), 2u);
    ASSERT_TRUE(got[0]);
    EXPECT_EQ(got[0]->text, std::to_string(i));
    EXPECT_EQ(got[0], got[1]);
  }
  EXPECT_TRUE(log.Lines().empty());
}

TEST_F(ContentLoaderTest, DestroyingTheLoaderCancelsWhatIsPending) {
  ScratchFolder folder;
  for (int i = 0; i < 50; ++i) folder.Write("f" + std::to_string(i) + ".txt", "x");
  std::vector<LoadHandle<TextAsset>> handles;
  int calls = 0;
  {
    // The inner scope destroys the loader without a single Pump. Whatever the workers have
    // finished by then is still undelivered, so all requests are cancelled and no callback runs.
    ContentLoader loader(folder.Path());
    for (int i = 0; i < 50; ++i)
      handles.push_back(loader.LoadAsync<TextAsset>("f" + std::to_string(i), [&](auto) { ++calls; }));
    // A refused key also waits for a Pump to be answered, so it has to be cancelled along with the
    // real loads.
    handles.push_back(loader.LoadAsync<TextAsset>("../bad", [&](auto) { ++calls; }));
  }
  EXPECT_EQ(calls, 0);
  // The handles outlive the loader and must still answer, so they cannot depend on it for their
  // state.
  for (const auto& h : handles) {
    EXPECT_TRUE(h.IsDone());
    EXPECT_TRUE(h.IsCancelled());
  }
}

TEST_F(ContentLoaderTest, AMissingRootIsLoggedAndLoadsFail) {
  // A missing root does not make the constructor throw; it logs one error, and later loads fail in
  // the usual way with an empty result.
  ContentLoader loader("/nonexistent/runway-content");
  EXPECT_EQ(log.Count(LogLevel::Error, "/nonexistent/runway-content"), 1);
  auto handle = loader.LoadAsync<TextAsset>("hello");
  ASSERT_TRUE(PumpUntil(loader, [&] { return handle.IsDone(); }));
  EXPECT_FALSE(handle.Result());
}

TEST_F(ContentLoaderTest, AnEmptyRootMeansThePackagedContent) {
  ContentLoader loader;
  EXPECT_EQ(loader.Root(), RUNWAY_CONTENT_DIR);
}

TEST(LoadHandleTest, AnEmptyHandleIsDoneWithNothing) {
  LoadHandle<TextAsset> handle;
  EXPECT_FALSE(handle.IsValid());
  // Reporting done keeps a loop that waits on a default handle from running forever. It is not
  // cancelled either, so only IsValid tells it apart from a load that failed.
  EXPECT_TRUE(handle.IsDone());
  EXPECT_FALSE(handle.IsCancelled());
  EXPECT_FALSE(handle.Result());
  EXPECT_EQ(handle.Key(), "");
}

}  // namespace
}  // namespace engine
