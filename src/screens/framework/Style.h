// The one look of every screen: palette, type sizes, corner radii, margins, the icons, and builders
// for the pieces screens are made of. docs/screens-style.md shows them and says when to use which.
//
//   ui::RectTransform* safe = style::SafeArea(*ui::CanvasRect(*canvas));
//   ui::Image* panel = style::Panel(*safe, "Panel", {.size = {900, 1200}});
//   style::Title(*panel->rectTransform(), "Title", "Settings", {.position = {0, 520}, .size = {700, 100}});
//   ui::Button* close = style::IconButton(*panel->rectTransform(), "btnClose", style::Icon::Close,
//                                         style::TopRightCorner());
//
// Sizes are canvas units of the 1080 x 1920 reference (the 540 x 960 window shows them at half):
// a body text of 44 units is 22 pixels there, the smallest that reads comfortably on a phone.
// The pictures (rounded panels and buttons, nine-sliced; icons on a 24-unit grid) are painted in code
// the first time they are asked for and shared after; they are small made-in-code textures, so the
// renderer packs them into its UI atlas beside the glyphs and a whole screen batches into a few
// draws. Buttons swap sprites for pressed (face pushed down onto its lip) and disabled (grey) and
// dim their label when disabled (StyleButtonLabel). Main thread only.
#pragma once

#include <memory>
#include <string>

#include "engine/Math.h"
#include "engine/ui/UiBuilder.h"

namespace engine {
struct Sprite;
}
namespace engine::ui {
class Image;
class Text;
class Button;
class Toggle;
class RectTransform;
}  // namespace engine::ui

namespace style {

using engine::Color;
using engine::Vector2;
using engine::ui::Place;

// ---- palette ---------------------------------------------------------------------------------------

struct Palette {
  Color backdrop;    // full-screen screens (loading, language)
  Color dim;         // over the game behind a popup
  Color panel;       // popup and card faces
  Color panelEdge;   // the lip under a panel
  Color row;         // a list row inside a panel
  Color ink;         // text on light faces
  Color inkSoft;     // secondary text
  Color inkOnColor;  // text on primary and secondary buttons
  Color primary;     // the one action a screen wants
  Color primaryLip;
  Color secondary;  // other actions
  Color secondaryLip;
  Color disabled;
  Color disabledLip;
  Color gold;  // coins, rewards
  Color star;
  Color good;       // on, done
  Color warn;       // no connection, no video
  Color switchOff;  // a toggle's track when off
  Color silver, bronze;  // second and third places (gold is the first)
  Color goldInk;         // an amount of gold written on a light face
  Color highlight;       // the player's own row in a list of contestants
};
const Palette& Colors();

// ---- sizes (canvas units) --------------------------------------------------------------------------

constexpr float kTitleSize = 68;
constexpr float kHeadingSize = 54;
constexpr float kBodySize = 44;
constexpr float kSmallSize = 36;
constexpr float kButtonLabelSize = 50;

constexpr float kSafeMargin = 48;    // from the screen's edges to any control
constexpr float kSafeTop = 96;       // clears a phone's status bar and notch
constexpr float kPanelPadding = 56;  // from a panel's edge to what is in it
constexpr float kGap = 24;           // between neighbours

constexpr float kPanelRadius = 48;
constexpr float kButtonRadius = 40;
constexpr float kButtonHeight = 136;
constexpr float kButtonWidth = 420;
constexpr float kRowHeight = 112;
constexpr float kIconButtonSize = 112;
constexpr float kIconSize = 64;
constexpr Vector2 kSwitchSize{150, 80};

// ---- pictures --------------------------------------------------------------------------------------

enum class Icon {
  Close,
  Back,
  Settings,
  SoundOn,
  SoundOff,
  Music,
  Vibration,
  Language,
  Privacy,
  Coin,
  Star,
  NoWifi,
  Video,
  Check,
  Arrow,
  Flash,
  Clock,
  Count
};
const char* IconName(Icon icon);
// White shapes (tinted by the image's colour), except the coin and the star, which carry their colours.
std::shared_ptr<engine::Sprite> IconSprite(Icon icon);

enum class Skin {
  Panel,
  Row,
  Primary,
  Secondary,
  Disabled,
  PrimaryPressed,
  SecondaryPressed,
  Pill,
  Knob,
  Ring,  // a see-through round pad with a rim, white for tinting (the move joystick's background)
  Count
};
// Nine-sliced faces with their borders set; coloured from the palette (Row and Pill are white for tinting).
std::shared_ptr<engine::Sprite> SkinSprite(Skin skin);

// ---- builders --------------------------------------------------------------------------------------

// A stretched child of `root` inset by the safe margins; screens put their controls in it.
engine::ui::RectTransform* SafeArea(engine::ui::RectTransform& root);
// A stretched, input-blocking dim over everything behind a popup.
engine::ui::Image* Dim(engine::ui::RectTransform& parent, const std::string& name = "Dim");
engine::ui::Image* Panel(engine::ui::RectTransform& parent, const std::string& name, const Place& place);
// A light band inside a panel for one setting.
engine::ui::Image* Row(engine::ui::RectTransform& parent, const std::string& name, const Place& place);
engine::ui::Text* Title(engine::ui::RectTransform& parent, const std::string& name, const std::string& text,
                        const Place& place);
engine::ui::Text* Body(engine::ui::RectTransform& parent, const std::string& name, const std::string& text,
                       const Place& place);

// Size defaults to kButtonWidth x kButtonHeight when the place's size is left at 100 x 100.
engine::ui::Button* PrimaryButton(engine::ui::RectTransform& parent, const std::string& name,
                                  const std::string& label, Place place);
engine::ui::Button* SecondaryButton(engine::ui::RectTransform& parent, const std::string& name,
                                    const std::string& label, Place place);
// A round secondary button with an icon; size defaults to kIconButtonSize.
engine::ui::Button* IconButton(engine::ui::RectTransform& parent, const std::string& name, Icon icon,
                               Place place);
// An on/off switch ("Off" track with its knob; "On" shown while on); size defaults to kSwitchSize.
engine::ui::Toggle* Switch(engine::ui::RectTransform& parent, const std::string& name, Place place,
                           bool isOn);
// A label-and-switch row: the row band, an icon, the label and the switch at its right.
engine::ui::Toggle* SwitchRow(engine::ui::RectTransform& parent, const std::string& name, Icon icon,
                              const std::string& label, const Place& place, bool isOn);
engine::ui::Image* IconImage(engine::ui::RectTransform& parent, const std::string& name, Icon icon,
                             const Place& place, Color color);

// Where a close button goes on a panel: its top-right corner, overlapping the edge a little.
Place TopRightCorner(float size = kIconButtonSize);
// Gives `text` the localised text of `key` (kept in step with the language); returns `text`.
engine::ui::Text* Localized(engine::ui::Text* text, const std::string& key);
// The same for a styled button's label.
void LocalizeLabel(engine::ui::Button& button, const std::string& key);
// Greys a styled button's label and face together (the face follows through its sprite swap).
void SetInteractable(engine::ui::Button& button, bool interactable);

}  // namespace style
