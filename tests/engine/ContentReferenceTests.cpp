/*
 * Checks a reference that holds a key and at most one load of it, against a real ContentLoader
 * reading fixture files. The loader tests ask through LoadAssetAsync, pump until the worker's
 * result is delivered, then compare what the reference holds with the loader's own ReferenceCount.
 * The common thread is balance: however often one reference is asked to load, it has at most one
 * count in the loader at a time, and ReleaseAsset gives back that one and no more. The last test
 * needs no loader and checks that the key alone goes through JSON.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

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

class AssetReferenceTest : public ::testing::Test {
 protected:
  AssetReferenceTest() { probe.Register(loader); }

  // Members are destroyed in reverse order, so the loader goes first, while the probe its decoder
  // points to and the log still exist.
  TestLogSink log;
  Probe probe;
  ContentLoader loader{FixtureContent()};
};

TEST_F(AssetReferenceTest, ASecondLoadWhileLoadingJoinsWithoutASecondReference) {
  Gate gate;
  probe.gate = &gate;
  AssetReference<ProbeAsset> ref("hello");
  std::vector<std::shared_ptr<ProbeAsset>> got;
  auto first = ref.LoadAssetAsync(loader, [&](auto p) { got.push_back(p); });
  auto second = ref.LoadAssetAsync(loader, [&](auto p) { got.push_back(p); });
  EXPECT_TRUE(ref.IsLoading());
  EXPECT_FALSE(ref.Asset());
  EXPECT_EQ(loader.ReferenceCount("hello"), 1);
  gate.Open();

  ASSERT_TRUE(PumpUntil(loader, [&] { return got.size() == 2; }));
  EXPECT_FALSE(ref.IsLoading());
  ASSERT_TRUE(ref.Asset());
  EXPECT_EQ(got[0], ref.Asset());
  EXPECT_EQ(got[1], ref.Asset());
  EXPECT_EQ(second.Result(), first.Result());
  EXPECT_EQ(probe.decodes, 1);
  EXPECT_EQ(loader.ReferenceCount("hello"), 1);
}

TEST_F(AssetReferenceTest, ALoadWhenLoadedAnswersOnTheNextPumpWithTheSameObject) {
  AssetReference<ProbeAsset> ref("hello");
  auto handle = ref.LoadAssetAsync(loader);
  ASSERT_TRUE(PumpUntil(loader, [&] { return handle.IsDone(); }));

  std::shared_ptr<ProbeAsset> again;
  ref.LoadAssetAsync(loader, [&](auto p) { again = p; });
  // The asset is already there, yet the callback has to wait for a Pump, so callers see the same
  // order of events whether or not the key was loaded.
  EXPECT_FALSE(again);
  EXPECT_EQ(loader.Pump(), 1);
  EXPECT_EQ(again, ref.Asset());
  EXPECT_EQ(loader.ReferenceCount("hello"), 1);
  EXPECT_EQ(probe.decodes, 1);
}

TEST_F(AssetReferenceTest, ReleaseAssetDropsItsOneReference) {
  AssetReference<ProbeAsset> a("hello");
  AssetReference<ProbeAsset> b("hello");
  a.LoadAssetAsync(loader);
  b.LoadAssetAsync(loader);
  ASSERT_TRUE(PumpUntil(loader, [&] { return a.Asset() && b.Asset(); }));
  EXPECT_EQ(a.Asset(), b.Asset());
  // Two references to one key share one asset but count separately, so the first release leaves
  // the asset loaded for b.
  EXPECT_EQ(loader.ReferenceCount("hello"), 2);

  a.ReleaseAsset(loader);
  EXPECT_FALSE(a.Asset());
  EXPECT_TRUE(loader.IsLoaded("hello"));
  a.ReleaseAsset(loader);  // holds nothing now: no second release
  EXPECT_EQ(loader.ReferenceCount("hello"), 1);
  b.ReleaseAsset(loader);
  EXPECT_FALSE(loader.IsLoaded("hello"));
  EXPECT_EQ(log.Count(LogLevel::Warning, "hello"), 0);
}

TEST_F(AssetReferenceTest, ReleaseWhileLoadingDropsEveryCallback) {
  ContentLoader oneWorker(FixtureContent(), 1);  // jobs finish in order, so the sentinel comes last
  Gate gate;
  Probe gated;
  gated.gate = &gate;
  gated.Register(oneWorker);
  AssetReference<ProbeAsset> ref("hello");
  int calls = 0;
  ref.LoadAssetAsync(oneWorker, [&](auto) { ++calls; });
  ref.LoadAssetAsync(oneWorker, [&](auto) { ++calls; });
  ref.ReleaseAsset(oneWorker);
  EXPECT_FALSE(ref.IsLoading());
  gate.Open();

  AssetReference<ProbeAsset> sentinel("catalogues/hats");
  sentinel.LoadAssetAsync(oneWorker);
  ASSERT_TRUE(PumpUntil(oneWorker, [&] { return sentinel.Asset() != nullptr; }));
  // Releasing does not stop the job already queued: "hello" is still decoded, and the sentinel
  // makes two. Its result is then dropped, so no callback runs and nothing is loaded.
  EXPECT_EQ(gated.decodes, 2);
  EXPECT_EQ(calls, 0);
  EXPECT_FALSE(ref.Asset());
  EXPECT_FALSE(oneWorker.IsLoaded("hello"));
}

TEST_F(AssetReferenceTest, ALoadAfterAFailureRetriesUnderTheSameReference) {
  AssetReference<ProbeAsset> ref("nope");
  auto failed = ref.LoadAssetAsync(loader);
  ASSERT_TRUE(PumpUntil(loader, [&] { return failed.IsDone(); }));
  EXPECT_FALSE(ref.Asset());
  EXPECT_FALSE(ref.IsLoading());

  auto retried = ref.LoadAssetAsync(loader);
  EXPECT_TRUE(ref.IsLoading());
  ASSERT_TRUE(PumpUntil(loader, [&] { return retried.IsDone(); }));
  // The failed load kept its count and the retry reuses it: one reference, though each of the two
  // attempts logged its own error.
  EXPECT_EQ(loader.ReferenceCount("nope"), 1);
  EXPECT_EQ(log.Count(LogLevel::Error, "\"nope\""), 2);
}

TEST_F(AssetReferenceTest, ARefusedKeyHoldsNothingToRelease) {
  AssetReference<ProbeAsset> ref("../outside");
  bool calledEmpty = false;
  auto handle = ref.LoadAssetAsync(loader, [&](auto p) { calledEmpty = !p; });
  ASSERT_TRUE(PumpUntil(loader, [&] { return handle.IsDone(); }));
  EXPECT_TRUE(calledEmpty);
  ref.LoadAssetAsync(loader);
  // A refused key was never counted by the loader, so this must not pass a release on to it; a
  // release without a reference would log a warning.
  ref.ReleaseAsset(loader);
  EXPECT_EQ(log.Count(LogLevel::Error, "invalid key"), 2);
  EXPECT_EQ(log.Count(LogLevel::Warning, ""), 0);
  EXPECT_EQ(probe.decodes, 0);
}

TEST_F(AssetReferenceTest, ChangingTheKeyReleasesTheOldAsset) {
  AssetReference<ProbeAsset> ref("hello");
  ref.LoadAssetAsync(loader);
  ASSERT_TRUE(PumpUntil(loader, [&] { return ref.Asset() != nullptr; }));
  ref.key = "catalogues/hats";
  ref.LoadAssetAsync(loader);
  // No Pump has run since the key changed, so the old count is given back inside LoadAssetAsync
  // itself.
  EXPECT_EQ(loader.ReferenceCount("hello"), 0);
  EXPECT_EQ(loader.ReferenceCount("catalogues/hats"), 1);
  ASSERT_TRUE(PumpUntil(loader, [&] { return ref.Asset() != nullptr; }));
  EXPECT_EQ(ref.Asset()->key(), "catalogues/hats");
}

TEST_F(AssetReferenceTest, CopiesShareTheKeyButNotTheLoad) {
  AssetReference<ProbeAsset> loaded("hello");
  loaded.LoadAssetAsync(loader);
  ASSERT_TRUE(PumpUntil(loader, [&] { return loaded.Asset() != nullptr; }));

  AssetReference<ProbeAsset> copy = loaded;
  EXPECT_EQ(copy.key, "hello");
  EXPECT_FALSE(copy.Asset());
  copy.ReleaseAsset(loader);
  EXPECT_EQ(loader.ReferenceCount("hello"), 1);

  AssetReference<ProbeAsset> assigned("catalogues/hats");
  assigned.LoadAssetAsync(loader);
  assigned = copy;  // keeps its own load, released under the key it was loaded with
  EXPECT_EQ(assigned.key, "hello");
  assigned.ReleaseAsset(loader);
  EXPECT_EQ(loader.ReferenceCount("catalogues/hats"), 0);

  // Unlike a copy, a move takes the load along, so the release through the new object brings the
  // count to zero.
  AssetReference<ProbeAsset> moved = std::move(loaded);
  EXPECT_TRUE(moved.Asset());
  moved.ReleaseAsset(loader);
  EXPECT_EQ(loader.ReferenceCount("hello"), 0);
  EXPECT_EQ(log.Count(LogLevel::Warning, ""), 0);
}

TEST(AssetReferenceJsonTest, IsWrittenAndReadAsItsKey) {
  AssetReference<JsonAsset> ref("items/hat_cap_deco");
  nlohmann::json json = ref;
  EXPECT_EQ(json, "items/hat_cap_deco");

  auto back =
      nlohmann::json::parse(R"({"afDeco": "items/hat_cap"})").at("afDeco").get<AssetReference<JsonAsset>>();
  EXPECT_EQ(back.key, "items/hat_cap");
  // A number is not turned into a key; the JSON library's type error reaches the caller.
  EXPECT_THROW(nlohmann::json(42).get<AssetReference<JsonAsset>>(), nlohmann::json::type_error);
}

}  // namespace
}  // namespace engine
