#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "ads/AdPlacement.h"
#include "ads/AdsService.h"
#include "catalogue/GameConfig.h"
#include "catalogue/GameLiveData.h"
#include "catalogue/Item.h"
#include "catalogue/StyleData.h"
#include "characters/CharacterFigure.h"
#include "characters/FeelingManager.h"
#include "characters/PlayerController.h"
#include "characters/PlayerEffect.h"
#include "engine/Animation.h"
#include "engine/AnimationStandard.h"
#include "engine/Audio.h"
#include "engine/Figure.h"
#include "engine/Log.h"
#include "engine/Navigation.h"
#include "engine/Physics.h"
#include "engine/Prefs.h"
#include "engine/Runtime.h"
#include "engine/backend/headless/HeadlessAudio.h"
#include "engine/render/Camera.h"
#include "engine/render/Renderer.h"
#include "engine/render/TextMesh.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Joystick.h"
#include "engine/ui/Text.h"
#include "platform/Reachability.h"
#include "platform/ServiceClock.h"
#include "platform/firebase/Analytics.h"
#include "platform/firebase/FirebaseApp.h"
#include "save/DataManager.h"
#include "screens/framework/UICanvas.h"
#include "screens/framework/UIManager.h"
#include "services/FirebaseManager.h"
#include "services/GAManager.h"
#include "services/MainThreadDispatcher.h"
#include "services/ServiceRuntime.h"
#include "world/CameraController.h"
#include "world/LevelCalls.h"
#include "world/MapManager.h"
#include "world/Shelf.h"

using namespace engine;
using platform::NetworkReachability;
using platform::Reachability;

namespace {

// One fixed step per frame, so trigger stays and frames count alike.
constexpr float kStep = 0.02f;

// A screen that counts how often it was opened and closed.
class CountingScreen : public UICanvas {
 public:
  // Raised through the protected UICanvas hook, so a test sees that a salon or an offer really
  // opened and not merely that it was requested.
  int opened = 0;
  int closed = 0;

 protected:
  void Opened() override { ++opened; }
  void Closed() override { ++closed; }
};

// The ads manager as far as the shelf's rewarded ad needs it: ready or not, and a reward the test
// hands out when it wants (the network's answer comes later than the request).
class ScriptedAds : public Vemko::Ads::AdsService {
 public:
  // Read at the moment of the call by both the readiness query and the show call, so a test can
  // change it after the store is built.
  bool ready = true;
  std::vector<std::string> placements;
  // Holds the success callback of the latest request. There is room for one, so a second request
  // before Reward replaces the first.
  std::function<void()> pendingReward;

  bool IsInterAdReady(const std::string&) override { return false; }
  bool CheckInterAvailable(const std::string&) override { return false; }
  bool ShowInterAd(const std::string&, const std::string&, std::function<void()>) override { return false; }
  bool IsRewardedAdReady(const std::string&) override { return ready; }
  bool ShowRewardedAd(const std::string& placement, const std::string& unit, std::function<void()> success,
                      std::function<void()>) override {
    if (!ready) {
      // The refusal is announced through the event as well as the return value, and no placement
      // is recorded, so the placements list counts only the ads that were shown.
      onRewardedAdNotAvailable.Invoke(unit);
      return false;
    }
    placements.push_back(placement);
    pendingReward = std::move(success);
    return true;
  }
  void ShowBanner(const std::string&, bool, bool) override {}
  void ShowMRec(const std::string&, bool) override {}
  void ShowNativeAd(Vemko::Ads::NativeAdView*, const std::string&, std::function<void()>,
                    std::function<void()> failed) override {
    // Native ads fail at once, inside the call, so nothing is left waiting for one.
    if (failed) failed();
  }
  double GameClock() const override { return 0; }

  void Reward() {
    // The callback is moved out and the member cleared before it runs. A callback that asks for
    // another ad can then store its own without losing it, and a second Reward with nothing
    // pending does nothing.
    auto reward = std::move(pendingReward);
    pendingReward = {};
    if (reward) reward();
  }
};

// The store around the player: the managers the figure calls, a camera rig, a save record, and a
// figure built from empty holders and plain meshes.
struct Store {
  ScriptedAds ads;  // outlives the runtime that holds it
  Runtime rt{11};
  Vemko::Utilities::ServiceRuntime::Scope scope{rt};
  TestLogSink log;
  HeadlessAudio* audio = nullptr;
  GameConfig* config = nullptr;
  DataManager* data = nullptr;
  MapManager* map = nullptr;
  CameraController* rig = nullptr;
  CustomStyleManager* styles = nullptr;
  GameLiveData* live = nullptr;
  CountingScreen* offerGold = nullptr;
  CountingScreen* hairSalon = nullptr;
  CountingScreen* skinSalon = nullptr;
  CountingScreen* cabin = nullptr;
  PlayerController* player = nullptr;
  ui::Joystick* stick = nullptr;
  int wearCount = 0;
  int hideGameplayCount = 0;
  std::vector<int> goldShown;
  // The level's remaining seconds, read through a callback each time they are asked for, so a test
  // may set them after the store is built.
  float countdown = 60;

  explicit Store(bool builtFigure = false) : builtFigure_(builtFigure) {
    // Settled before the figure exists, so the result does not depend on the machine's own
    // network. A test that needs to be offline forces it again afterwards.
    Reachability::Instance().SetForcedReachability(NetworkReachability::ReachableViaLocalAreaNetwork);
    // Must come before MakePlayer. The player subscribes to the ads manager when it is enabled,
    // and one registered later is not heard until the next enable.
    Vemko::Ads::RegisterAdsService(rt, &ads);
    auto backend = std::make_unique<HeadlessAudio>();
    // The plain pointer is taken before ownership moves to the audio system. Plays counts clips
    // through it for as long as the runtime keeps this backend.
    audio = backend.get();
    rt.Extension<AudioSystem>().SetBackend(std::move(backend));
    auto* feel = rt.CreateObject("FeelingManager")->AddComponent<FeelingManager>();
    // The tests count played clips, so sound has to be switched on whatever the stored settings
    // say.
    feel->isSoundOn = [] { return true; };

    SceneObject* game = rt.CreateObject("GameManager");
    config = game->AddComponent<GameConfig>();
    data = game->AddComponent<DataManager>();
    live = rt.CreateObject("GameLiveData")->AddComponent<GameLiveData>();
    live->Init();
    styles = rt.CreateObject("CustomStyleManager")->AddComponent<CustomStyleManager>();

    SceneObject* ui = rt.CreateObject("UIManager");
    // Held inactive while the screens are registered, so the manager wakes with its screens
    // already known. The map and the camera rig below are built the same way.
    ui->SetActive(false);
    auto* manager = ui->AddComponent<UIManager>();
    offerGold = Screen(manager, CanvasID::CanvasOfferGold);
    hairSalon = Screen(manager, CanvasID::CanvasHairSalon);
    skinSalon = Screen(manager, CanvasID::CanvasSkinSalon);
    cabin = Screen(manager, CanvasID::CanvasCabin);
    ui->SetActive(true);

    SceneObject* mapObject = rt.CreateObject("MapManager");
    mapObject->SetActive(false);
    map = mapObject->AddComponent<MapManager>();
    map->initPos = rt.CreateObject("initPos");
    // Deliberately not the origin, so a reset that leaves the figure where it was cannot pass for
    // one that moved it.
    map->initPos->transform().SetPosition({3, 0, -2});
    map->startCatwalkPos = {0, 0.5f, 20};
    mapObject->SetActive(true);

    SceneObject* rigObject = rt.CreateObject("CameraController");
    rigObject->SetActive(false);
    rig = rigObject->AddComponent<CameraController>();
    rig->camHolder = rt.CreateObject("CamHolder");
    rigObject->SetActive(true);

    LevelCalls& calls = rt.Extension<LevelCalls>();
    // These callbacks capture this store's address, so a Store must stay where it was built and
    // not be copied or moved.
    calls.countdown = [this] { return countdown; };
    calls.hideGameplay = [this] { ++hideGameplayCount; };
    calls.showGold = [this](int gold) { goldShown.push_back(gold); };

    player = MakePlayer();
    // MakePlayer creates the joystick, so this can only follow it. The salon tests look at this
    // object to see whether the stick is hidden.
    manager->moveJoystick = stick->gameObject();
    // Counts successful wears. It is the tests' main sign that a shelf handed its item over,
    // whether by price, ownership or reward.
    player->OnChooseClothesSuccess.AddListener(*player, [this] { ++wearCount; });
  }
  ~Store() {
    // The destructor body runs before the members go, so the runtime drops its pointer to the ads
    // first. Releasing the forced reachability keeps an offline case from leaking into the next
    // test.
    Vemko::Ads::RegisterAdsService(rt, nullptr);
    Reachability::Instance().SetForcedReachability(std::nullopt);
  }

  CountingScreen* Screen(UIManager* manager, CanvasID id) {
    SceneObject* o = rt.CreateObject(std::string(ToString(id)));
    auto* screen = o->AddComponent<CountingScreen>();
    // Screens start closed, so an opened count of 1 can only come from something the test caused.
    o->SetActive(false);
    manager->Register(id, screen);
    return screen;
  }

  // Builds either the game's own figure or a bare one with an empty holder or plain mesh per
  // field. Each call also makes a new joystick and points stick at it, so after a second call
  // stick no longer steers the first player.
  PlayerController* MakePlayer() {
    if (builtFigure_) {
      FigureParts parts = BuildFigureBody(rt, {.kind = FigureKind::Player, .name = "Player"});
      // Switched off so that the joystick is in place before the figure is activated, just as on
      // the hand-built path.
      parts.root->SetActive(false);
      auto* built = AttachCharacter<PlayerController>(parts, false);
      stick = rt.CreateObject("Joystick")->AddComponent<ui::Joystick>();
      built->joystick = stick;
      parts.root->SetActive(true);
      return built;
    }
    SceneObject* root = rt.CreateObject("Player");
    root->SetActive(false);
    root->tag = "Player";
    // The box is 1.6 high with its centre at 0.8, so it stands on the ground from 0 to 1.6. It
    // reaches 0.2 to each side, so it meets a ring 1.2 wide once the two centres are closer than
    // 0.8 along both ground axes.
    root->AddComponent<BoxCollider>(Vector3(0.4f, 1.6f, 0.4f))->center = {0, 0.8f, 0};
    auto* p = root->AddComponent<PlayerController>();
    p->trans = root;
    SceneObject* model = rt.CreateObject("Model", &root->transform());
    p->model = model;
    Figure::Build(model->transform());
    p->anim = model->AddComponent<Animator>();
    p->anim->controller = StandardAnimations::CharacterController();
    // The holders hang under the model and not under the root, so what is worn turns with the
    // model while the root keeps its direction.
    auto holder = [&](const char* name) { return rt.CreateObject(name, &model->transform()); };
    p->hatHolder = holder("hatHolder");
    p->shirtHolder = holder("shirtHolder");
    p->skirtHolder = holder("skirtHolder");
    p->hairHolder = holder("hairHolder");
    p->neckHolder = holder("neckHolder");
    p->wingHolder = holder("wingHolder");
    p->glassHolder = holder("glassHolder");
    p->bagHolder = holder("bagHolder");
    p->advancedShirt = holder("advancedShirt");
    p->advancedDress = holder("advancedDress");
    p->advancedSkirt = holder("advancedSkirt");
    p->advancedShoe = holder("advancedShoe");
    p->advancedScarf = holder("advancedScarf");
    p->effectTopHold = holder("effectTopHold");
    p->effectBackHold = holder("effectBackHold");
    p->rateRot = holder("rateRot");
    p->textHolder = holder("textHolder");
    auto mesh = [&](const std::string& name) { return holder(name.c_str())->AddComponent<MeshRenderer>(); };
    p->headMesh = mesh("head");
    p->bodyTopMesh = mesh("bodyTop");
    p->rightArmUpMesh = mesh("rightArmUp");
    p->rightArmDownMesh = mesh("rightArmDown");
    p->leftArmUpMesh = mesh("leftArmUp");
    p->leftArmDownMesh = mesh("leftArmDown");
    p->leftLegUpMesh = mesh("leftLegUp");
    p->leftLegDownMesh = mesh("leftLegDown");
    p->rightLegUpMesh = mesh("rightLegUp");
    p->rightLegDownMesh = mesh("rightLegDown");
    for (int i = 0; i < 9; ++i) p->listSkinMesh.push_back(mesh("skin" + std::to_string(i)));
    p->skinHeadMesh = mesh("skinHead");
    // The rings start hidden and empty, as the scene sets them.
    p->backupCircle = holder("backupCircle")->AddComponent<ui::Image>();
    p->mainCircle = holder("mainCircle")->AddComponent<ui::Image>();
    p->mainCircle->type = ui::Image::Type::Filled;
    p->mainCircle->SetFillAmount(0);
    p->backupCircle->gameObject()->SetActive(false);
    p->mainCircle->gameObject()->SetActive(false);
    p->titTxt = rt.CreateObject("title", &p->textHolder->transform())->AddComponent<TextMesh>();
    p->hairMaterial = std::make_shared<Material>("Standard", "Hair");
    stick = rt.CreateObject("Joystick")->AddComponent<ui::Joystick>();
    p->joystick = stick;
    root->SetActive(true);
    return p;
  }

  // A wearable hat template in the live tables, as a loaded level holds it.
  Item* HatTemplate(HatType type, int itemId) {
    SceneObject* t = rt.CreateTemplate("Hat" + std::to_string(itemId));
    auto* item = t->AddComponent<Item>();
    item->itemType = ItemType::Hat;
    item->hatType = type;
    // The number that ends up in the record's list of owned items. The tests look for it there, so
    // each test gives its hats their own.
    item->itemId = itemId;
    return item;
  }

  // A shelf ring at `at` offering `item`.
  Shelf* MakeShelf(Item* item, Currency currency, int price, const Vector3& at = {0, 0, 0}) {
    SceneObject* o = ShelfCollider(at);
    // The item, currency and price are filled in before activation, so the shelf never wakes half
    // set up.
    o->SetActive(false);
    auto* shelf = o->AddComponent<Shelf>();
    shelf->itemPrefab = item;
    shelf->currency = currency;
    shelf->price = price;
    o->SetActive(true);
    return shelf;
  }
  // The trigger alone, as a shelf's floor ring collider carries it.
  SceneObject* ShelfCollider(const Vector3& at) {
    SceneObject* o = rt.CreateObject("ShelfRing");
    o->tag = "Shelf";
    o->transform().SetPosition(at);
    o->AddComponent<BoxCollider>(Vector3(1.2f, 0.2f, 1.2f))->isTrigger = true;
    return o;
  }

  void Seconds(float s) {
    // Rounded to whole steps: 2 s is 100 frames of 0.02 s. The half guards against a quotient that
    // falls just short.
    for (int i = 0, n = static_cast<int>(s / kStep + 0.5f); i < n; ++i) rt.Frame(kStep);
  }
  // Places the figure directly, with no steps between. It enters or leaves a ring only when the
  // next frame runs.
  void WalkTo(const Vector3& p) { player->transform().SetPosition(p); }
  // The live record itself, not a copy. Writing to it does not save, which is why the saving tests
  // read Saved as well.
  PlayerData& record() { return data->playerData; }
  int Plays(const char* clip) const { return static_cast<int>(audio->PlaysOf(clip).size()); }
  // True only when both rings show. A false result therefore does not tell whether one of them is
  // still visible.
  bool RingsShown() const {
    return player->backupCircle->gameObject()->activeSelf() && player->mainCircle->gameObject()->activeSelf();
  }
  std::string Saved() { return rt.prefs().GetString(DataManager::kKey); }

 private:
  bool builtFigure_ = false;
};

// Rounds to a thousandth of a unit, so the small errors of summing sixty steps do not break an
// exact comparison: 3.9998 becomes 4.
Vector3 Near(const Vector3& v) { return glm::round(v * 1000.f) / 1000.f; }

}  // namespace

// --- buying ---------------------------------------------------------------------------------------

TEST(PlayerBuying, EachKindOfPriceOnTheRing) {
  // A row gives the price, the purse and the surroundings, then what must be true after one
  // completed ring.
  struct Case {
    const char* name;
    Currency currency;
    int price;
    int coin;
    bool owned;
    bool online;
    bool adReady;
    // expected
    int worn;
    int coinAfter;
    bool ownedAfter;
    bool offerOpened;
    const char* sound;  // null: none
    int adsAsked;
  };
  // The coin rows pin the comparison: 100 coins buy at a price of 100 and leave 0, while 99 do not
  // and stay 99. Owning the item skips payment, so 0 coins are enough at the same price, and it
  // makes even an event item wearable.
  const Case cases[] = {
      {"free", Currency::FREE, 0, 30, false, true, true, 1, 30, false, false, "circleSound", 0},
      {"owned coin item", Currency::COIN, 100, 0, true, true, true, 1, 0, true, false, "circleSound", 0},
      {"enough gold", Currency::COIN, 60, 100, false, true, true, 1, 40, true, false, "circleSound", 0},
      {"exactly the price", Currency::COIN, 100, 100, false, true, true, 1, 0, true, false, "circleSound", 0},
      {"not enough gold", Currency::COIN, 100, 99, false, true, true, 0, 99, false, true, "wearFailSound", 0},
      {"ad item offline", Currency::ADS, 0, 10, false, false, true, 0, 10, false, false, "wearFailSound", 0},
      {"ad item, no ad ready", Currency::ADS, 0, 10, false, true, false, 0, 10, false, false, nullptr, 0},
      {"ad item, ad shown", Currency::ADS, 0, 10, false, true, true, 0, 10, false, false, nullptr, 1},
      {"event item", Currency::Event, 0, 10, false, true, true, 0, 10, false, false, nullptr, 0},
      {"owned event item", Currency::Event, 0, 10, true, true, true, 1, 10, true, false, "circleSound", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A new store for each row, so coins, owned items and sound counts do not carry over.
    Store s;
    Item* hat = s.HatTemplate(HatType::Bow5, 71);
    s.record().coin = c.coin;
    if (c.owned) s.record().listItemOwned = {71};
    s.ads.ready = c.adReady;
    // Has to follow the store's construction, which forces the network on.
    if (!c.online) Reachability::Instance().SetForcedReachability(NetworkReachability::NotReachable);
    // The player starts five units off, so the first frame passes with the shelf in place and
    // nobody on it. Stepping on afterwards makes the two seconds one single stay.
    s.WalkTo({5, 0, 0});
    s.MakeShelf(hat, c.currency, c.price);
    s.rt.Frame(kStep);
    s.WalkTo({0, 0, 0});
    s.Seconds(2.f);

    EXPECT_EQ(s.wearCount, c.worn);
    EXPECT_EQ(s.record().coin, c.coinAfter);
    // Counts the entries instead of testing for presence, so an item listed twice would fail too.
    EXPECT_EQ(std::count(s.record().listItemOwned.begin(), s.record().listItemOwned.end(), 71),
              c.ownedAfter ? 1 : 0);
    EXPECT_EQ(s.offerGold->opened, c.offerOpened ? 1 : 0);
    // The null test comes first because a std::string must not be built from a null pointer.
    EXPECT_EQ(s.Plays("circleSound"), c.sound && std::string(c.sound) == "circleSound" ? 1 : 0);
    EXPECT_EQ(s.Plays("wearFailSound"), c.sound && std::string(c.sound) == "wearFailSound" ? 1 : 0);
    EXPECT_EQ(static_cast<int>(s.ads.placements.size()), c.adsAsked);
    // The warning belongs to the offline row alone. Having no ad ready while online is expected to
    // stay quiet.
    EXPECT_EQ(s.log.Count(LogLevel::Warning, "msg_no_internet"), c.online ? 0 : 1);
    EXPECT_FALSE(s.RingsShown()) << "the completed ring hides until the player leaves";
  }
}

TEST(PlayerBuying, GoldPurchaseIsSavedAndShownOnTheGoldText) {
  Store s;
  Item* hat = s.HatTemplate(HatType::Bow5, 71);
  s.record().coin = 100;
  s.MakeShelf(hat, Currency::COIN, 100);
  s.Seconds(2.f);
  EXPECT_EQ(s.record().coin, 0);
  // Exactly one call, carrying the new balance: 100 coins less a price of 100 shows 0.
  EXPECT_THAT(s.goldShown, testing::ElementsAre(0));
  PlayerData saved;
  // Reads the record back from the preferences, since the live record would look right even if
  // nothing had been saved.
  ASSERT_TRUE(PlayerDataFromJson(s.Saved(), saved));
  EXPECT_EQ(saved.coin, 0);
  EXPECT_THAT(saved.listItemOwned, testing::ElementsAre(71));
}

TEST(PlayerBuying, TheRewardPaysForTheShelfThatAskedAfterThePlayerWalkedOn) {
  Store s;
  Item* hat = s.HatTemplate(HatType::Bow5, 72);
  s.MakeShelf(hat, Currency::ADS, 0);
  // The figure stands at the origin, where the shelf is built, so two seconds complete the ring
  // and send the request. The reward stays pending until the test releases it.
  s.Seconds(2.f);
  ASSERT_THAT(s.ads.placements, testing::ElementsAre(AdPlacement::kGetRewardedItem));
  EXPECT_TRUE(s.record().listItemOwned.empty()) << "nothing before the reward";
  EXPECT_EQ(s.wearCount, 0);

  // Leaves the ring before the reward arrives, so the item must come from the request and not from
  // the shelf the player stands on.
  s.WalkTo({8, 0, 8});
  s.Seconds(0.5f);
  s.ads.Reward();
  EXPECT_THAT(s.record().listItemOwned, testing::ElementsAre(72));
  EXPECT_EQ(s.wearCount, 1);
  EXPECT_EQ(s.Plays("circleSound"), 1);
  PlayerData saved;
  ASSERT_TRUE(PlayerDataFromJson(s.Saved(), saved));
  EXPECT_THAT(saved.listItemOwned, testing::ElementsAre(72));

  // A second reward for the same item (a network that reports twice) does not list it twice.
  s.MakeShelf(hat, Currency::ADS, 0, {8, 0, 8});
  // The player already stands at this second shelf. Since 72 is owned, the ring wears it directly:
  // wearCount goes from 1 to 2 and the placements list stays at one.
  s.Seconds(2.f);
  EXPECT_EQ(s.wearCount, 2) << "owned now: the free path";
  EXPECT_EQ(s.ads.placements.size(), 1u);
}

TEST(PlayerBuying, ARewardForAShelfCopyThatWentStillOwnsTheItem) {
  Store s;
  Item* hat = s.HatTemplate(HatType::Bow5, 73);
  s.MakeShelf(hat, Currency::ADS, 0);
  s.Seconds(2.f);
  s.rt.Destroy(hat->gameObject());
  // The frame carries the destruction out, so the item is really gone when the reward comes.
  // Ownership then has to rest on what was remembered at the request, while wearing needs the
  // object and does not happen.
  s.rt.Frame(kStep);
  s.ads.Reward();
  EXPECT_THAT(s.record().listItemOwned, testing::ElementsAre(73));
  EXPECT_EQ(s.wearCount, 0);
}

TEST(PlayerRing, ACompletedRingWaitsForThePlayerToLeaveAndComeBack) {
  Store s;
  Item* hat = s.HatTemplate(HatType::Bow5, 74);
  s.MakeShelf(hat, Currency::FREE, 0);
  s.rt.Frame(kStep);
  EXPECT_TRUE(s.RingsShown());
  // With the first frame this makes about 1.22 s on the ring, short of the 1.4 s needed. The fill
  // is compared loosely because that extra step is not in the expected fraction.
  s.Seconds(1.2f);
  EXPECT_EQ(s.wearCount, 0) << "not before 1.4 s";
  EXPECT_NEAR(s.player->mainCircle->fillAmount(), 1.2f / PlayerController::kBuySeconds, 0.05f);
  // Brings the stay to about 1.62 s, past the limit, so the item is taken exactly once.
  s.Seconds(0.4f);
  EXPECT_EQ(s.wearCount, 1);
  EXPECT_FALSE(s.RingsShown());
  s.Seconds(5.f);
  EXPECT_EQ(s.wearCount, 1) << "staying longer does not wear it again";

  s.WalkTo({6, 0, 0});
  s.Seconds(0.1f);
  // Leaving sets the time back to zero. A completed ring keeps a negative stay time, which blocks
  // another purchase until the player has gone.
  EXPECT_EQ(s.player->stayTime, 0.f);
  EXPECT_EQ(s.player->mainCircle->fillAmount(), 0.f);
  s.WalkTo({0, 0, 0});
  s.Seconds(1.6f);
  EXPECT_EQ(s.wearCount, 2) << "coming back takes it again";
}

TEST(PlayerRing, TheGamesOwnFigureWalksOntoAShelfAndTakesItsItem) {
  Store s(true);
  ASSERT_TRUE(s.player->backupCircle && s.player->mainCircle);
  // The built figure does not go through the set-up that hides the rings on the hand-built one, so
  // they are hidden here. Their showing later is then due to the shelf.
  s.player->ShowRings(false);
  // The ring spans z from 1.9 to 3.1. Thirty steps of 0.02 s at 4 units a second end at 2.4, well
  // inside it.
  s.MakeShelf(s.HatTemplate(HatType::Bow5, 91), Currency::FREE, 0, {0, 0, 2.5f});
  s.stick->input = {0, 1};
  for (int i = 0; i < 30; ++i) s.rt.Frame(kStep);  // 0.6 s: 2.4 units, onto the ring
  s.stick->input = {0, 0};
  s.rt.Frame(kStep);
  EXPECT_TRUE(s.RingsShown());
  EXPECT_NEAR(s.player->transform().position().z, 2.4f, 0.05f);
  // Walking along +z needs no turn, so the model must still face the way it was built.
  EXPECT_NEAR(math::Angle(s.player->model->transform().rotation(), math::Identity()), 0.f, 0.01f);
  s.Seconds(1.6f);
  EXPECT_EQ(s.wearCount, 1);
  EXPECT_FALSE(s.RingsShown());
}

TEST(PlayerRing, ARingWithoutAShelfCompletesAndBuysNothing) {
  Store s;
  s.record().coin = 500;
  // A tagged trigger with no Shelf component on it. The ring runs its full time and then finds
  // nothing to sell.
  s.ShelfCollider({0, 0, 0});
  s.Seconds(0.1f);
  EXPECT_TRUE(s.RingsShown());
  s.Seconds(1.5f);
  EXPECT_FALSE(s.RingsShown());
  // A negative time marks the ring as completed, so it does not start over while the player stays.
  EXPECT_LT(s.player->stayTime, 0.f);
  EXPECT_EQ(s.wearCount, 0);
  EXPECT_EQ(s.record().coin, 500);
  EXPECT_EQ(s.Plays("circleSound") + s.Plays("wearFailSound"), 0);
}

TEST(PlayerRing, OtherTriggersAreNotShelves) {
  Store s;
  SceneObject* o = s.ShelfCollider({0, 0, 0});
  // Same collider, same place, another tag: the tag alone makes a trigger count as a shelf.
  o->tag = "Untagged";
  s.Seconds(2.f);
  EXPECT_FALSE(s.RingsShown());
  EXPECT_EQ(s.player->stayTime, 0.f);
}

TEST(PlayerRing, TheTutorialAdvancesWhileTheWearingLessonIsOpen) {
  struct Case {
    bool lessonDone;
    bool tutorialShowing;
    bool advanced;
  };
  // The step needs both conditions, the lesson not yet done and the tutorial showing. Each of the
  // other two rows breaks one of them.
  for (const Case& c : {Case{false, true, true}, Case{true, true, false}, Case{false, false, false}}) {
    SCOPED_TRACE(testing::Message() << "done " << c.lessonDone << ", showing " << c.tutorialShowing);
    Store s;
    int steps = 0;
    s.rt.Extension<LevelCalls>().tutorialActive = [&] { return c.tutorialShowing; };
    s.rt.Extension<LevelCalls>().tutorialWearStep = [&] { ++steps; };
    s.record().isDoneWearTuto = c.lessonDone;
    s.ShelfCollider({0, 0, 0});
    // Half a second is too short to complete the ring, so the step must come from standing on it
    // and not from a purchase.
    s.Seconds(0.5f);
    // Only whether it was called matters. The callback may run on more than one frame of the stay.
    EXPECT_EQ(steps > 0, c.advanced);
  }
}

// --- the no-video listener -------------------------------------------------------------------------

TEST(PlayerAdsListener, EnablingAgainDoesNotPileUpListeners) {
  Store s;
  auto& event = Vemko::Ads::AdsFor(s.rt).onRewardedAdNotAvailable;
  EXPECT_EQ(event.listenerCount(), 1);
  // Going inactive takes the listener off and coming back adds one. Without the removal, three
  // rounds would leave four and a single missing ad would log four messages.
  for (int i = 0; i < 3; ++i) {
    s.player->gameObject()->SetActive(false);
    EXPECT_EQ(event.listenerCount(), 0);
    s.player->gameObject()->SetActive(true);
  }
  // Switching the component alone has to balance in the same way as switching its object.
  s.player->SetEnabled(false);
  s.player->SetEnabled(true);
  EXPECT_EQ(event.listenerCount(), 1);
  event.Invoke("any_unit");
  EXPECT_EQ(s.log.Count(LogLevel::Warning, "msg_no_internet"), 1) << "one message, whatever the placement";
}

TEST(PlayerAdsListener, AnAdsManagerThatCameLaterIsListenedToAfterTheNextEnable) {
  Store s;
  ScriptedAds later;
  Vemko::Ads::RegisterAdsService(s.rt, &later);
  s.player->gameObject()->SetActive(false);
  // The player was listening to the first manager when the second was registered. On going
  // inactive it addresses the one registered now, so its entry on the first stays.
  EXPECT_EQ(s.ads.onRewardedAdNotAvailable.listenerCount(), 1) << "the old list is left alone";
  s.player->gameObject()->SetActive(true);
  EXPECT_EQ(later.onRewardedAdNotAvailable.listenerCount(), 1);
  s.player->gameObject()->SetActive(false);
  EXPECT_EQ(later.onRewardedAdNotAvailable.listenerCount(), 0);
  // The second manager is declared after the store and so destroyed before it. The runtime must
  // stop pointing at it by then.
  Vemko::Ads::RegisterAdsService(s.rt, &s.ads);
}

// --- one player ------------------------------------------------------------------------------------

TEST(PlayerInstance, ASecondFigureRemovesItselfAndTheFirstSurvivesSceneLoads) {
  Store s;
  PlayerController* first = s.player;
  // Waking a second figure must not take over the shared instance. The duplicate is gone only
  // after a frame, hence the handle to watch it.
  PlayerController* second = s.MakePlayer();
  Handle<SceneObject> secondObject(second->gameObject());
  EXPECT_EQ(PlayerController::ins(), first);
  s.rt.Frame(kStep);
  EXPECT_FALSE(secondObject);
  // One listener, not two: the duplicate leaves nothing behind on the event.
  EXPECT_EQ(Vemko::Ads::AdsFor(s.rt).onRewardedAdNotAvailable.listenerCount(), 1);

  // Taking the skirt off bares the legs, which are then painted by colour code. Code 2 differs
  // from the default 0, so a colour taken from the duplicate would show up as the wrong material.
  first->currentColorCode = 2;
  first->WearClothes(SkirtType::None, nullptr);
  EXPECT_EQ(first->leftLegUpMesh->sharedMaterial(), s.config->listSkinMat[2])
      << "bare legs show the first player's colour, not the second's";

  Handle<PlayerController> kept(first);
  // An empty scene, so after the load nothing but the player's own persistence can keep it alive.
  s.rt.RegisterScene(1, "Next", [](Runtime&) {});
  s.rt.LoadScene(1);
  s.rt.Frame(kStep);
  EXPECT_TRUE(kept);
  EXPECT_EQ(PlayerController::ins(), first);
}

// --- walking ---------------------------------------------------------------------------------------

TEST(PlayerWalking, FullDeflectionWalksFourUnitsASecondAlongTheCameraHoldersGroundAxes) {
  struct Case {
    const char* name;
    Vector2 input;
    Vector3 holderEuler;
    Vector3 perSecond;
  };
  // With the holder turned 90 degrees, up means +x and right means -z. The tilted row shows that
  // the direction is flattened and stretched back to full length: a plain projection at 35 degrees
  // would walk only about 3.3 units instead of 4.
  const Case cases[] = {
      {"up, camera looking along +z", {0, 1}, {0, 0, 0}, {0, 0, 4}},
      {"right, camera looking along +z", {1, 0}, {0, 0, 0}, {4, 0, 0}},
      {"up, camera turned to +x", {0, 1}, {0, 90, 0}, {4, 0, 0}},
      {"right, camera turned to +x", {1, 0}, {0, 90, 0}, {0, 0, -4}},
      {"up, camera tilted down", {0, 1}, {35, 0, 0}, {0, 0, 4}},
      {"half deflection", {0, -0.5f}, {0, 0, 0}, {0, 0, -2}},
      {"no input", {0, 0}, {0, 0, 0}, {0, 0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Store s;
    s.rig->camHolder->transform().SetEulerAngles(c.holderEuler);
    s.WalkTo({0, 0, 0});
    s.stick->input = c.input;
    // Sixty frames make one second, so the final position reads directly as units per second.
    for (int i = 0; i < 60; ++i) s.rt.Frame(1 / 60.f);
    EXPECT_EQ(Near(s.player->transform().position()), Near(c.perSecond));
  }
}

TEST(PlayerWalking, TheModelTurnsAtMost720DegreesASecondAndSpeedIsDamped) {
  Store s;
  Transform& model = s.player->model->transform();
  s.stick->input = {0, -1};  // straight back: half a turn away
  s.rt.Frame(1 / 60.f);
  // 720 degrees a second is 12 in one frame of a sixtieth.
  EXPECT_NEAR(math::Angle(model.rotation(), math::Identity()), 12.f, 0.01f);
  const float speed = s.player->anim->GetFloat("Speed");
  // One frame of damping with a time constant of 0.1 s: 1 - exp(-0.1667) is about 0.154, so the
  // animation eases in instead of jumping to full speed.
  EXPECT_NEAR(speed, 1 - std::exp(-(1 / 60.f) / 0.1f), 1e-3f) << "damped over motionSmoothTime";
  // With the first frame this makes 15, and 15 times 12 degrees is exactly the half turn.
  for (int i = 0; i < 14; ++i) s.rt.Frame(1 / 60.f);
  EXPECT_NEAR(math::Angle(model.rotation(), math::Identity()), 180.f, 0.01f)
      << "a quarter second for half a turn";
  EXPECT_NEAR(math::Angle(model.rotation(), math::LookRotation({0, 0, -1})), 0.f, 0.01f);

  // A released stick gives no direction to face, so the model must keep its last one while the
  // speed fades out.
  s.stick->input = {0, 0};
  for (int i = 0; i < 60; ++i) s.rt.Frame(1 / 60.f);
  EXPECT_NEAR(math::Angle(model.rotation(), math::LookRotation({0, 0, -1})), 0.f, 0.01f) << "keeps facing";
  EXPECT_LT(s.player->anim->GetFloat("Speed"), 0.01f);
}

TEST(PlayerWalking, NothingMovesWithoutAJoystickOrWhilePerforming) {
  Store s;
  s.stick->input = {1, 0};
  // The stick stays deflected in both halves of the test, so standing still cannot be put down to
  // missing input.
  s.player->joystick = nullptr;
  s.Seconds(0.5f);
  EXPECT_EQ(s.player->transform().position(), Vector3(0));

  s.player->joystick = s.stick;
  // Moves the figure to the catwalk start at once and marks it as performing. From then on the
  // stick is ignored although it is connected again.
  s.player->MoveToStage();
  EXPECT_TRUE(s.player->isPerforming);
  EXPECT_EQ(s.player->transform().position(), s.map->startCatwalkPos);
  s.Seconds(0.5f);
  EXPECT_EQ(s.player->transform().position(), s.map->startCatwalkPos);
}

TEST(PlayerWalking, OnTheWalkableFloorTheAgentKeepsThePlayerOutOfObstacles) {
  Store s;
  auto source = [&](NavMeshSourceKind kind, Vector3 at, Vector3 size) {
    auto* src = s.rt.CreateObject("source")->AddComponent<NavMeshSource>();
    src->transform().SetPosition(at);
    src->kind = kind;
    src->size = size;
  };
  // A slab 0.2 thick centred at -0.1, so its top lies at height 0, where the figure stands. The
  // mesh is built only after both sources exist, or the counter would not be cut out of it.
  source(NavMeshSourceKind::Walkable, {0, -0.1f, 0}, {20, 0.2f, 20});
  // Centred at z = 4 and 0.4 deep, so its near face is at 3.8. That is the limit the walk must
  // stay short of.
  source(NavMeshSourceKind::Obstacle, {0, 1, 4}, {6, 2, 0.4f});  // a counter across the way
  ASSERT_TRUE(s.rt.Extension<NavigationWorld>().Build());
  auto* agent = s.player->gameObject()->AddComponent<NavMeshAgent>();
  agent->speed = PlayerController::kWalkSpeed;
  agent->angularSpeed = 720;
  s.player->agent = agent;
  // A frame for the new agent to find its place on the mesh, without which the rest would be
  // testing the walk without navigation.
  s.rt.Frame(1 / 60.f);
  ASSERT_TRUE(agent->isOnNavMesh());

  s.stick->input = {0, 1};
  for (int i = 0; i < 30; ++i) s.rt.Frame(1 / 60.f);
  EXPECT_NEAR(s.player->transform().position().z, 2.f, 0.1f) << "the agent does not slow the walk down";
  // Two more seconds would carry a free walk to z = 10, so ending between 3 and 3.8 means the
  // counter held it.
  for (int i = 0; i < 120; ++i) s.rt.Frame(1 / 60.f);
  EXPECT_LT(s.player->transform().position().z, 3.8f) << "stopped at the counter";
  EXPECT_GT(s.player->transform().position().z, 3.f);

  // The camera holder hangs on the figure while shopping: walking sideways must not turn the figure's
  // root (and the camera with it), or the walk would curl round.
  s.rig->camHolder->transform().SetParent(&s.player->transform(), false);
  s.stick->input = {0, 0};
  s.WalkTo({-6, 0, 0});
  s.rt.Frame(1 / 60.f);
  s.stick->input = {1, 0};
  for (int i = 0; i < 60; ++i) s.rt.Frame(1 / 60.f);
  // One second at 4 units a second from -6 ends at -2. A root that turned would have bent the path
  // away from z = 0.
  EXPECT_EQ(Near(s.player->transform().position()), Near(Vector3(-2, 0, 0)));
  EXPECT_NEAR(math::Angle(s.player->transform().rotation(), math::Identity()), 0.f, 0.01f);

  s.stick->input = {0, 0};
  // The reset moves the figure to the map's start while an agent is attached. The frames after it
  // show that the agent stays there and does not pull the figure back.
  s.player->ResetPlayer();
  for (int i = 0; i < 10; ++i) s.rt.Frame(1 / 60.f);
  EXPECT_TRUE(agent->isActiveAndEnabled());
  EXPECT_EQ(Near(s.player->transform().position()), Near(s.map->initPos->transform().position()))
      << "the agent joins again where the reset put the figure";
}

TEST(PlayerLabels, TheRingsAndLabelsTurnToTheCameraWhileTheJoystickIsThere) {
  Store s;
  SceneObject* eye = s.rt.CreateObject("Main Camera");
  eye->tag = "MainCamera";
  eye->AddComponent<Camera>();
  eye->transform().SetPosition({3, 4, -6});
  s.player->ShowRings(true);
  // The labels hang under the model, so a turned model makes sure they are aimed in world space
  // and do not merely inherit a suitable angle.
  s.player->model->transform().SetEulerAngles({0, 70, 0});
  s.rt.Frame(kStep);

  auto towardEye = [&](const Transform& t) {
    return glm::normalize(eye->transform().position() - t.position());
  };
  Transform& ring = s.player->backupCircle->transform();
  EXPECT_NEAR(glm::dot(ring.forward(), towardEye(ring)), -1.f, 1e-4f)
      << "faces away: drawn for a viewer behind";
  EXPECT_NEAR(math::Angle(s.player->mainCircle->transform().rotation(), ring.rotation()), 0.f, 0.01f);
  Transform& text = s.player->textHolder->transform();
  EXPECT_NEAR(glm::dot(text.forward(), towardEye(text)), -1.f, 1e-4f);
  Transform& rate = s.player->rateRot->transform();
  Vector3 flat = towardEye(rate);
  // The height is removed from the expected direction as well, since this label stays upright even
  // though the camera sits above it.
  flat.y = 0;
  EXPECT_NEAR(glm::dot(rate.forward(), glm::normalize(flat)), 1.f, 1e-4f) << "turns about the vertical only";
  EXPECT_NEAR(rate.forward().y, 0.f, 1e-4f);

  const Quaternion before = rate.rotation();
  s.player->joystick = nullptr;
  // Moved to the far side, so a label that still followed the camera would change visibly.
  eye->transform().SetPosition({-5, 1, 5});
  s.rt.Frame(kStep);
  EXPECT_EQ(rate.rotation(), before) << "no joystick, no turning";
}

// --- presets, colours, effects -------------------------------------------------------------------

namespace {
// The smallest preset that counts as an outfit. Tests change the type or the hair on the returned
// copy.
StyleData Outfit(int skinColorCode) {
  StyleData d;
  d.type = StyleType::OutfitPack;
  d.styleId = 5;
  d.skinColorCode = skinColorCode;
  return d;
}
}  // namespace

TEST(PlayerColour, AStoredSkinColourOutsideTheListFallsBackToTheFirst) {
  struct Case {
    int code;
    int applied;
    bool logged;
  };
  // The list holds four colours, so 0 and 3 are its ends and are used as given. 4, -1 and 1000000
  // lie outside it: they fall back to 0 and leave a warning with the code in it.
  for (const Case& c :
       {Case{0, 0, false}, Case{3, 3, false}, Case{4, 0, true}, Case{-1, 0, true}, Case{1000000, 0, true}}) {
    SCOPED_TRACE(c.code);
    Store s;
    // The rows depend on this length. If the list changed, this would say so before the
    // comparisons went astray.
    ASSERT_EQ(s.config->listSkinMat.size(), 4u);
    const StyleData d = Outfit(c.code);
    s.player->WearPlayerPreset(&d);
    for (auto& mesh : s.player->listSkinMesh)
      EXPECT_EQ(mesh->sharedMaterial(), s.config->listSkinMat[c.applied]);
    EXPECT_EQ(s.player->skinHeadMesh->sharedMaterial(), s.config->listFaceMat[c.applied]);
    EXPECT_EQ(s.log.Count(LogLevel::Warning, "skin colour code " + std::to_string(c.code)) > 0, c.logged);
    EXPECT_EQ(s.player->currentColorCode, 0) << "a preset's colour is not the salon's choice";
  }
}

TEST(PlayerColour, TitlesAndEffectOnlyStylesWearNothing) {
  Store s;
  StyleData title = Outfit(2);
  title.type = StyleType::Title;
  s.player->WearPlayerPreset(&title);
  s.player->WearPlayerPreset(nullptr);
  // The test meshes start without a material, so one that is still null has not been painted. A
  // null preset must be accepted quietly as well.
  for (auto& mesh : s.player->listSkinMesh) EXPECT_EQ(mesh->sharedMaterial(), nullptr);
}

TEST(PlayerEffects, AnEffectHangsOnTheHolderItsMarkerNames) {
  struct Case {
    const char* name;
    bool marker;
    bool isTop;
    int top;
    int back;
  };
  const Case cases[] = {{"top effect", true, true, 1, 0},
                        {"back effect", true, false, 0, 1},
                        {"not an effect", false, false, 0, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Store s;
    // Hangs on the back holder in each row, so it must go even when the new effect belongs on top
    // or is no effect at all.
    SceneObject* old = s.rt.CreateObject("old", &s.player->effectBackHold->transform());
    Handle<SceneObject> oldHandle(old);
    SceneObject* effect = s.rt.CreateTemplate("Sparkles");
    // The template is moved and enlarged on purpose. The worn copy must come out at the holder's
    // origin, unturned and at scale 1.
    effect->transform().SetLocalPosition({1, 2, 3});
    effect->transform().SetLocalScale({2, 2, 2});
    if (c.marker) effect->AddComponent<PlayerEffect>()->isTop = c.isTop;
    s.player->WearEffect(effect);
    // Destruction is carried out by the frame. Before it, the old child could still be there to be
    // counted.
    s.rt.Frame(kStep);
    EXPECT_FALSE(oldHandle) << "the effect worn before goes";
    EXPECT_EQ(s.player->effectTopHold->transform().childCount(), c.top);
    EXPECT_EQ(s.player->effectBackHold->transform().childCount(), c.back);
    Transform& holder = (c.isTop ? s.player->effectTopHold : s.player->effectBackHold)->transform();
    // The row without a marker leaves both holders empty, so there is no copy to inspect.
    if (holder.childCount() == 1) {
      Transform& worn = *holder.GetChild(0);
      EXPECT_EQ(worn.localPosition(), Vector3(0));
      EXPECT_EQ(worn.localScale(), Vector3(1));
      EXPECT_EQ(worn.localRotation(), math::Identity());
    }
  }
  Store s;
  s.rt.CreateObject("old", &s.player->effectTopHold->transform());
  s.player->WearEffect(nullptr);
  s.rt.Frame(kStep);
  EXPECT_EQ(s.player->effectTopHold->transform().childCount(), 0) << "none takes the effect off";
}

TEST(PlayerReset, StandsAtTheStartWithThePresetAndTheFirstSkinColourUnderThePresetsOwn) {
  struct Case {
    const char* name;
    StyleType outfitType;
    int outfitColour;
    int colourAfter;
  };
  const Case cases[] = {
      {"outfit pack with its own colour", StyleType::OutfitPack, 2, 2},
      {"an effect as outfit wears nothing: the first colour stays", StyleType::Effect, 2, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Store s;
    SceneObject* effect = s.rt.CreateTemplate("Hearts");
    effect->AddComponent<PlayerEffect>()->isTop = true;
    StyleData outfit = Outfit(c.outfitColour);
    outfit.type = c.outfitType;
    s.record().curOutfit = outfit;
    StyleData hearts;
    hearts.type = StyleType::Effect;
    hearts.effectPrefab = effect;
    s.record().curEffect = hearts;

    // Starts from colour 3, which neither row expects, so a reset that left the skin alone fails
    // in both.
    s.player->ChangePlayerColor(s.config->listSkinMat[3], s.config->listFaceMat[3]);
    s.stick->input = {1, 1};
    s.Seconds(0.5f);
    // By now position, facing, animation speed and the performing flag have all been disturbed, so
    // each check below has something to undo.
    s.player->MoveToStage();
    // Released before the reset, or the frame after it would walk the figure off its start again.
    s.stick->input = {0, 0};
    s.player->ResetPlayer();
    s.rt.Frame(kStep);

    EXPECT_FALSE(s.player->isPerforming);
    EXPECT_EQ(Near(s.player->transform().position()), Near(s.map->initPos->transform().position()));
    EXPECT_EQ(s.player->transform().localRotation(), math::Identity());
    EXPECT_EQ(s.player->model->transform().rotation(), math::Identity());
    // The reset paints the first colour and the preset then paints over it. An outfit pack leaves
    // its own colour 2, while an effect stored as outfit wears nothing and leaves 0.
    EXPECT_EQ(s.player->listSkinMesh[0]->sharedMaterial(), s.config->listSkinMat[c.colourAfter]);
    EXPECT_EQ(s.player->skinHeadMesh->sharedMaterial(), s.config->listFaceMat[c.colourAfter]);
    EXPECT_EQ(s.player->effectTopHold->transform().childCount(), 1) << "the stored effect is worn again";
    EXPECT_FALSE(s.RingsShown());
    EXPECT_TRUE(s.player->anim->IsInState("Move"));
    EXPECT_EQ(s.player->anim->GetFloat("Speed"), 0.f);
  }
}

TEST(PlayerReset, AMissingOrTitleOutfitBecomesStyleZero) {
  Store s;
  StyleData zero = Outfit(1);
  zero.styleId = 0;
  // Style zero is the only style in the list and has colour 1, so the skin shows that it was
  // really worn and not just written into the record.
  s.styles->styleList = {zero};
  StyleData title;
  title.type = StyleType::Title;
  s.record().curOutfit = title;
  s.player->SetupPreset();
  ASSERT_TRUE(s.record().curOutfit);
  EXPECT_EQ(s.record().curOutfit->type, StyleType::OutfitPack);
  // The replacement is stored too, so the record no longer holds the title as its outfit.
  EXPECT_EQ(s.record().curOutfit->styleId, 0);
  EXPECT_EQ(s.player->listSkinMesh[0]->sharedMaterial(), s.config->listSkinMat[1]);
}

// --- hair with a colour ----------------------------------------------------------------------------

namespace {
struct HairStore : Store {
  std::shared_ptr<Texture> texA = std::make_shared<Texture>();
  std::shared_ptr<Texture> texB = std::make_shared<Texture>();
  HairStore() {
    // The catalogue is swapped for two records without an asset to load. Their loads fail, and the
    // hair turns up only when a test calls Arrive, which puts the timing in the test's hands.
    config->scriptableHair = std::make_shared<ScriptableHair>();
    for (HairType t : {HairType::Hair1, HairType::Hair3}) {
      HairData d;
      d.type = t;
      config->scriptableHair->Records().push_back(d);
    }
  }
  // The level's templates arriving for `type`.
  void Arrive(HairType type, const std::shared_ptr<Texture>& tex) {
    SceneObject* t = rt.CreateTemplate("Hair");
    auto* item = t->AddComponent<Item>();
    item->itemType = ItemType::Hair;
    item->hairType = type;
    item->hairTex = tex;
    rt.CreateObject("HairMesh", &t->transform())->AddComponent<MeshRenderer>();
    // Item and deco are both entered in the live tables. The item carries the texture, and its
    // child holds the renderer that the player recolours.
    live->OnLoadItem<ItemType::Hair>(type, item);
    live->OnLoadDeco<ItemType::Hair>(type, rt.CreateTemplate("HairDeco"));
  }
  StyleData Hair(HairType type, Color colour) {
    StyleData d = Outfit(0);
    d.hairType = type;
    // The colour is meant to count only when the default hair is switched off, so both are set
    // together.
    d.isUseDefaultHair = false;
    d.hairColor = colour;
    return d;
  }
};
}  // namespace

TEST(PlayerHair, AColouredHairWearsTheSharedMaterialWithItsTexture) {
  HairStore s;
  const StyleData d = s.Hair(HairType::Hair1, {1, 0, 0, 1});
  s.player->WearPlayerPreset(&d);
  // Nothing has arrived yet, so the preset must keep waiting with the hair at None instead of
  // giving up when the load fails.
  s.Seconds(0.1f);  // the load of an empty reference fails first
  EXPECT_EQ(s.player->hairType, HairType::None);
  s.Arrive(HairType::Hair1, s.texA);
  s.Seconds(0.1f);
  ASSERT_EQ(s.player->hairType, HairType::Hair1);
  ASSERT_TRUE(s.player->hairItem);
  ASSERT_TRUE(s.player->currentHair);
  // The worn hair shows the player's one shared hair material. Texture and colour are therefore
  // checked on that material and not on a copy.
  EXPECT_EQ(s.player->currentHair->sharedMaterial(), s.player->hairMaterial);
  EXPECT_EQ(s.player->hairMaterial->GetTexture("_MainTex"), s.texA);
  EXPECT_EQ(s.player->hairMaterial->GetColor("_Color"), (Color{1, 0, 0, 1}));
}

TEST(PlayerHair, APlainHairIsRememberedAndKeepsItsOwnMaterial) {
  HairStore s;
  s.Arrive(HairType::Hair3, s.texB);
  auto own = std::make_shared<Material>("Standard", "Own");
  s.live->GetItem<ItemType::Hair>(HairType::Hair3)
      ->gameObject()
      ->transform()
      .GetChild(0)
      ->gameObject()
      ->GetComponent<MeshRenderer>()
      ->SetSharedMaterial(own);
  s.player->WearClothes(HairType::Hair3);
  // The first copy is then waiting for destruction under the same holder. A search of the holder
  // could find that one, and the remembered handles would soon be empty.
  s.player->WearClothes(HairType::Hair3);  // again: the copy on its way out is not the one remembered
  ASSERT_TRUE(s.player->hairItem);
  ASSERT_TRUE(s.player->currentHair);
  EXPECT_FALSE(s.player->hairItem->gameObject()->IsDestroyPending());
  EXPECT_EQ(s.player->hairItem->hairType, HairType::Hair3);
  EXPECT_EQ(s.player->currentHair->sharedMaterial(), own);
  EXPECT_TRUE(s.player->currentHair->transform().IsChildOf(&s.player->hairHolder->transform()));

  // Both handles must be empty at once, with no frame run in between.
  s.player->WearClothes(HairType::None);
  EXPECT_FALSE(s.player->hairItem);
  EXPECT_FALSE(s.player->currentHair);
}

TEST(PlayerHair, ANewerPresetWinsWhicheverHairArrivesFirst) {
  HairStore s;
  const StyleData older = s.Hair(HairType::Hair1, {1, 0, 0, 1});
  const StyleData newer = s.Hair(HairType::Hair3, {0, 0, 1, 1});
  s.player->WearPlayerPreset(&older);
  // Gives the older preset time to start waiting, so two waits really compete once the newer one
  // is worn.
  s.Seconds(0.1f);
  s.player->WearPlayerPreset(&newer);
  s.Seconds(0.1f);
  s.Arrive(HairType::Hair3, s.texB);
  s.Seconds(0.1f);
  // The older hair arrives last. If its wait had not been dropped, it would now replace the newer
  // hair and turn the shared material red.
  s.Arrive(HairType::Hair1, s.texA);
  s.Seconds(0.5f);
  EXPECT_EQ(s.player->hairType, HairType::Hair3);
  EXPECT_EQ(s.player->hairMaterial->GetColor("_Color"), (Color{0, 0, 1, 1}));
  EXPECT_EQ(s.player->hairMaterial->GetTexture("_MainTex"), s.texB);
}

TEST(PlayerHair, AHairThatNeverArrivesIsGivenUpAfterFiveSecondsOfRealTime) {
  HairStore s;
  // With the game's time at zero, a wait measured in scaled time would never end, so the limit has
  // to run on real time.
  s.rt.time.timeScale = 0;  // a salon holding the game's time still
  const StyleData d = s.Hair(HairType::Hair1, {1, 0, 0, 1});
  s.player->WearPlayerPreset(&d);
  // About 275 frames, half a second beyond the five-second limit. The warning must appear exactly
  // once.
  for (int i = 0; i < 5.5f / kStep; ++i) s.rt.Frame(kStep);
  EXPECT_EQ(s.log.Count(LogLevel::Warning, "gave up waiting for Hair Hair1"), 1);
  s.Arrive(HairType::Hair1, s.texA);
  s.Seconds(0.5f);
  EXPECT_EQ(s.player->hairType, HairType::None) << "given up: a late template is not worn";
}

// --- title -----------------------------------------------------------------------------------------

TEST(PlayerTitle, StarsEarnedPickTheTitleAndItsColour) {
  struct Case {
    int stars;
    const char* text;
    const char* colour;  // null: left as it was
  };
  // Each title is tested at its first star and at the last one before the next: 49 is still
  // AMATEUR and 50 is STYLISH. Below 5 the text is emptied but the colour is left alone.
  const Case cases[] = {{0, "", nullptr},           {4, "", nullptr},           {5, "AMATEUR", "#FFFFFF"},
                        {49, "AMATEUR", "#FFFFFF"}, {50, "STYLISH", "#9BFD38"}, {99, "STYLISH", "#9BFD38"},
                        {100, "ICON", "#EDFF2D"},   {174, "ICON", "#EDFF2D"},   {175, "IDOL", "#ED88FD"},
                        {274, "IDOL", "#ED88FD"},   {275, "STAR", "#F57358"},   {499, "STAR", "#F57358"},
                        {500, "QUEEN", "#F8D04F"},  {90000, "QUEEN", "#F8D04F"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.stars);
    Store s;
    // A colour that no title uses, so an unwanted change in the rows below 5 stars would show.
    const Color before{0.1f, 0.2f, 0.3f, 1};
    s.player->titTxt->SetText("BEGINNER");
    s.player->titTxt->color = before;
    s.record().starEarn = c.stars;
    s.player->SetupTitle();
    EXPECT_EQ(s.player->titTxt->text(), c.text);
    EXPECT_EQ(s.player->titTxt->color, c.colour ? *ui::ParseColor(c.colour) : before);
  }
}

// --- salons ----------------------------------------------------------------------------------------

TEST(PlayerSalon, EnteringASalonTooCloseToTheEndOfTheCountdownDoesNothing) {
  struct Case {
    const char* name;
    bool hair;
    float countdown;
    bool enters;
  };
  // With 1.4 s left the visit is refused outright: the stick stays, the gameplay is not hidden and
  // the figure does not move. The two values lie on either side of the limit and do not pin where
  // it is.
  const Case cases[] = {{"hair salon, 1.4 s left", true, 1.4f, false},
                        {"skin salon, 1.4 s left", false, 1.4f, false},
                        {"hair salon, 30 s left", true, 30, true},
                        {"skin salon, 30 s left", false, 30, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Store s;
    s.countdown = c.countdown;
    SceneObject* seat = s.rt.CreateObject("Seat");
    seat->transform().SetPosition({2, 0.5f, 6});
    if (c.hair)
      s.player->SitDown(seat->transform());
    else
      s.player->EnterSkinCapsule(seat->transform());
    // Halfway through the approach. A screen opened by the call itself and not by the arrival
    // would be caught here.
    s.Seconds(0.5f);
    CountingScreen* salon = c.hair ? s.hairSalon : s.skinSalon;
    EXPECT_EQ(salon->opened, 0) << "opens on arrival only";
    s.Seconds(0.7f);
    EXPECT_EQ(salon->opened, c.enters ? 1 : 0);
    EXPECT_EQ(s.stick->gameObject()->activeSelf(), !c.enters);
    EXPECT_EQ(s.hideGameplayCount, c.enters ? 1 : 0);
    // Sitting puts the figure 0.125 below the seat, 0.5 down to 0.375, while the capsule uses the
    // given point as it is.
    const Vector3 target = c.hair ? Vector3(2, 0.375f, 6) : Vector3(2, 0.5f, 6);
    EXPECT_EQ(Near(s.player->transform().position()), c.enters ? Near(target) : Vector3(0));
    if (c.enters)
      EXPECT_NEAR(math::Angle(s.player->model->transform().rotation(), math::Euler(0, 180, 0)), 0.f, 0.1f);
  }
}

TEST(PlayerSalon, StandingUpStepsOutAndGivesTheJoystickBack) {
  Store s;
  SceneObject* desk = s.rt.CreateObject("Desk");
  // The height of 0.125 cancels the drop for sitting, so the seated figure ends at height 0 and
  // the positions stay easy to read.
  desk->transform().SetPosition({0, 0.125f, 4});
  s.player->SitDown(desk->transform());
  s.Seconds(1.2f);
  ASSERT_FALSE(s.stick->gameObject()->activeSelf());
  s.stick->input = {1, 0};  // left over from before: a hidden stick steers nothing
  s.Seconds(0.2f);
  EXPECT_EQ(Near(s.player->transform().position()), Vector3(0, 0, 4));

  // Cleared before standing up, because the stick becomes active again and would add its own walk
  // to the step out.
  s.stick->input = {0, 0};
  s.player->StandUp();
  s.Seconds(0.6f);
  EXPECT_TRUE(s.stick->gameObject()->activeSelf());
  // The model faces back out of the desk (-z): one and a half units that way.
  EXPECT_EQ(Near(s.player->transform().position()), Near(Vector3(0, 0, 2.5f)));
}

// --- analytics -------------------------------------------------------------------------------------

namespace {
// The store with the app services up, so analytics events are sent.
struct LoggedStore : Store {
  LoggedStore() {
    // The clock, the app and the analytics log belong to the process and not to the runtime. They
    // are cleared before the manager is created, so it starts without anything left by an earlier
    // test.
    platform::ServiceClock::Instance().Reset(platform::ServiceClock::Mode::Driven);
    platform::firebase::FirebaseApp::Reset();
    platform::firebase::Analytics::Reset();
    Vemko::Utilities::MainThreadDispatcher::ClearQueue();
    Vemko::Utilities::MainThreadDispatcher::Instance();
    // Drives the service clock from the runtime's unscaled time, so service delays pass with the
    // test's frames and not with the wall clock.
    rt.AddHook(HookSlot::Clocks,
               [this] { platform::ServiceClock::Instance().Advance(rt.time.unscaledTime); });
    rt.CreateObject("FirebaseManager")->AddComponent<Vemko::Firebase::FirebaseManager>();
    // Waits far from the origin while the services start. The log is then cleared, so that
    // start-up events are not counted among the purchases.
    WalkTo({20, 0, 20});
    Seconds(1.5f);
    platform::firebase::Analytics::Reset();
  }
  ~LoggedStore() {
    // Runs before the base destructor, while the runtime still exists, and leaves the shared
    // services clean for the next test.
    platform::ServiceClock::Instance().Reset(platform::ServiceClock::Mode::Driven);
    platform::firebase::FirebaseApp::Reset();
    platform::firebase::Analytics::Reset();
  }
};
}  // namespace

TEST(PlayerAnalytics, PurchasesAreReportedWithTheItemAndItsCategory) {
  using testing::AllOf;
  using testing::HasSubstr;
  LoggedStore s;
  ASSERT_TRUE(Vemko::Firebase::Analytics::GAManager::CanLog());
  s.record().coin = 100;
  // Built right where the player is waiting, so the ring starts without a walk. A price of 40 out
  // of 100 coins takes the gold path.
  s.MakeShelf(s.HatTemplate(HatType::Bow5, 81), Currency::COIN, 40, {20, 0, 20});
  s.Seconds(2.f);
  auto lines = platform::firebase::Analytics::LoggedLines();
  // A gold purchase is reported twice, first as currency spent and then as an item bought, and the
  // order is checked.
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_THAT(lines[0],
              AllOf(HasSubstr("spend_virtual_currency"), HasSubstr("\"Coin\""), HasSubstr("\"81\"")));
  EXPECT_THAT(lines[1], HasSubstr("\"buy_item\""));

  platform::firebase::Analytics::Reset();
  // Leaving the first ring clears its completed state. Without that, the second shelf could not
  // start counting.
  s.WalkTo({30, 0, 30});
  s.MakeShelf(s.HatTemplate(HatType::Bow5, 82), Currency::ADS, 0, {30, 0, 30});
  s.Seconds(2.f);
  EXPECT_TRUE(platform::firebase::Analytics::LoggedLines().empty()) << "nothing before the reward";
  // The reward runs inside this call, so its two events can be read without another frame. The
  // second one also names the item's category.
  s.ads.Reward();
  lines = platform::firebase::Analytics::LoggedLines();
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_THAT(lines[0], AllOf(HasSubstr("\"unlock_item\""), HasSubstr("\"name\""), HasSubstr("\"82\"")));
  EXPECT_THAT(lines[1], AllOf(HasSubstr("\"get_RW_item\""), HasSubstr("\"group_type\""), HasSubstr("\"Hat\""),
                              HasSubstr("\"82\"")));
}
