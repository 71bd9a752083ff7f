// Builds the loading bar and the two notices into the game scene, hidden, and registers them with the
// screen manager. The notices draw over every screen but under the fade cover; the loading bar is a
// full-screen backdrop under the other screens (the language screen opens over it).
#pragma once

namespace engine {
class Runtime;
}
class UIManager;
class DataManager;
class InternetCheck;
class CanvasLoading;
class CanvasInternet;
class CanvasNoVideo;

namespace screens {

constexpr int kLoadingOrder = 5;
constexpr int kNoVideoOrder = 700;
constexpr int kInternetOrder = 800;

CanvasLoading* BuildCanvasLoading(engine::Runtime& rt, UIManager& ui, DataManager* data);
CanvasInternet* BuildCanvasInternet(engine::Runtime& rt, UIManager& ui, InternetCheck* check);
CanvasNoVideo* BuildCanvasNoVideo(engine::Runtime& rt, UIManager& ui);

}  // namespace screens
