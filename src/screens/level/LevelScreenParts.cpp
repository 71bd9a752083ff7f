/*
 * Fills the theme caption, theme picture and countdown text from the current map and LevelCalls,
 * tolerating null widgets.
 */
#include "screens/level/LevelScreenParts.h"

#include <cmath>
#include <string>

#include "engine/Localization.h"
#include "engine/Runtime.h"
#include "engine/SceneObject.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Text.h"
#include "world/LevelCalls.h"
#include "world/MapManager.h"

namespace screens {

void ShowLevelTheme(engine::ui::Text* title, engine::ui::Image* icon) {
  MapManager* map = MapManager::ins();
  if (title) {
    const std::string key = "key_theme_" + std::string(map ? ToString(map->currentTheme.theme) : "Modern");
    // A LocalizedText gets the key itself; a plain text gets the string looked up once.
    if (auto* localized = title->gameObject()->GetComponent<engine::LocalizedText>())
      localized->SetKey(key);
    else
      title->SetText(title->runtime().Extension<engine::Localization>().GetString(key));
  }
  if (icon) {
    icon->sprite = map ? map->currentTheme.sprite : nullptr;
    icon->gameObject()->SetActive(icon->sprite != nullptr);
  }
}

void ShowCountdown(engine::Runtime& runtime, engine::ui::Text* timer) {
  const float left = runtime.Extension<LevelCalls>().Countdown();
  // 12.9 shows as 12. At exactly 0 the text is left as it was, so the last number stays.
  if (timer && left != 0) timer->SetText(std::to_string(static_cast<int>(std::trunc(left))));
}

}  // namespace screens
