/*
 * Paints the UI pictures in code and builds styled screen pieces out of them. A builder creates a
 * plain engine widget and gives it a sprite from SkinSprite or IconSprite, which paint through
 * PaintSkin or PaintIcon on the first request and keep the result in a static cache. Two small
 * components, SwitchKnob and PressSink, keep moving parts in step with their widget each frame.
 * Pictures are painted with y down while widgets are placed with y up, so a button's lip has the
 * highest y in its picture but the lowest on the screen.
 */
#include "screens/framework/Style.h"

#include <array>
#include <cmath>
#include <vector>

#include "engine/Component.h"
#include "engine/Localization.h"
#include "engine/Runtime.h"
#include "engine/SceneObject.h"
#include "engine/render/ShapePainter.h"
#include "engine/render/Texture.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Text.h"

namespace style {

using engine::ShapePainter;
using engine::Sprite;
using engine::Texture;
using engine::ui::Button;
using engine::ui::Image;
using engine::ui::RectTransform;
using engine::ui::Text;
using engine::ui::Toggle;
using Mode = ShapePainter::Mode;

namespace {

// Splits a 0xRRGGBB number into channels from 0 to 1: 0xF9C9DD gives 249/255, 201/255 and 221/255,
// about 0.98, 0.79 and 0.87. Alpha is not part of the number and defaults to opaque.
constexpr Color Hex(unsigned rgb, float a = 1) {
  return {((rgb >> 16) & 0xff) / 255.0f, ((rgb >> 8) & 0xff) / 255.0f, (rgb & 0xff) / 255.0f, a};
}

// The game's own pink and plum, with a warm gold for rewards; inks dark enough for 4.5:1 on the panel.
const Palette kPalette{
    .backdrop = Hex(0xF9C9DD),
    .dim = Hex(0x1E0F24, 0.62f),
    .panel = Hex(0xFFF7FA),
    .panelEdge = Hex(0xE3B3CA),
    .row = Hex(0xFBE6EF),
    .ink = Hex(0x3A1F3D),
    .inkSoft = Hex(0x7A5A78),
    .inkOnColor = Hex(0xFFFFFF),
    .primary = Hex(0xEC5C97),
    .primaryLip = Hex(0xB83A72),
    .secondary = Hex(0x8E6FD8),
    .secondaryLip = Hex(0x654AAE),
    .disabled = Hex(0xC9BFC6),
    .disabledLip = Hex(0xA196A0),
    .gold = Hex(0xF7B928),
    .star = Hex(0xFFCE3A),
    .good = Hex(0x4CC38A),
    .warn = Hex(0xF08A3C),
    .switchOff = Hex(0xD9CCD5),
    .silver = Hex(0xCDD2DB),
    .bronze = Hex(0xDB9966),
    .goldInk = Hex(0x9A6406),
    .highlight = Hex(0xFFDDF4),
};

constexpr Color kWhite{1, 1, 1, 1};

// The border has the order of SkinPicture's: left, bottom, right, top. Icons leave it at zero
// because they are scaled whole, not sliced.
std::shared_ptr<Sprite> SpriteOf(std::shared_ptr<Texture> texture, engine::Vector4 border = {0, 0, 0, 0}) {
  auto s = Sprite::FromTexture(std::move(texture));
  s->border = border;
  return s;
}

// ---- icons, on a 24-unit grid, y down ----

constexpr int kIconPixels = 64;

// Ends at x = 12, which leaves the right half of the grid free for the sound waves or the cross.
void Speaker(ShapePainter& p, Color c) {
  p.Polygon({{3, 9}, {7, 9}, {12, 4.5f}, {12, 19.5f}, {7, 15}, {3, 15}}, c);
}

// Paints in white so that the image's colour can tint the result; Coin and Star bring their own
// colours. The order of calls matters: a later shape covers an earlier one, and a Cut takes away
// only what has been painted before it.
void PaintIcon(Icon icon, ShapePainter& p) {
  const Color w = kWhite;
  switch (icon) {
    case Icon::Close:
      p.Segment({6, 6}, {18, 18}, 3.2f, w);
      p.Segment({18, 6}, {6, 18}, 3.2f, w);
      break;
    case Icon::Back: p.Polyline({{15, 4.5f}, {7.5f, 12}, {15, 19.5f}}, 3.2f, w); break;
    case Icon::Arrow:
      p.Segment({4.5f, 12}, {18, 12}, 3, w);
      p.Polyline({{12, 5.5f}, {18.5f, 12}, {12, 18.5f}}, 3, w);
      break;
    case Icon::Check: p.Polyline({{4.5f, 12.5f}, {9.5f, 17.5f}, {19.5f, 6.5f}}, 3.2f, w); break;
    case Icon::Settings: {
      // Eight teeth, 45 degrees apart. d points outwards along a tooth and n across it, so each
      // tooth narrows from 4 units wide at radius 6 to 3 units at radius 10.5.
      for (int k = 0; k < 8; ++k) {
        float a = static_cast<float>(k) * glm::pi<float>() / 4;
        engine::Vector2 d(std::cos(a), std::sin(a)), n(-d.y, d.x);
        engine::Vector2 c(12, 12);
        p.Polygon({c + d * 6.0f + n * 2.0f, c + d * 10.5f + n * 1.5f, c + d * 10.5f - n * 1.5f,
                   c + d * 6.0f - n * 2.0f},
                  w);
      }
      // The disc's radius of 7.5 covers the roots of the teeth at 6, so no gap shows between them.
      // The hole has to be cut after both.
      p.Circle({12, 12}, 7.5f, w);
      p.Circle({12, 12}, 3.2f, w, Mode::Cut);
      break;
    }
    case Icon::SoundOn:
      Speaker(p, w);
      p.Arc({12, 12}, 4.5f, -45, 45, 2.2f, w);
      p.Arc({12, 12}, 8.5f, -50, 50, 2.2f, w);
      break;
    case Icon::SoundOff:
      Speaker(p, w);
      p.Segment({15.5f, 9}, {21, 15}, 2.4f, w);
      p.Segment({21, 9}, {15.5f, 15}, 2.4f, w);
      break;
    case Icon::Music:
      p.Circle({7.5f, 17.5f}, 3.2f, w);
      p.Circle({17.5f, 15.5f}, 3.2f, w);
      p.Segment({10.2f, 17.5f}, {10.2f, 5.5f}, 2, w);
      p.Segment({20.2f, 15.5f}, {20.2f, 3.5f}, 2, w);
      p.Polygon({{9.2f, 4.5f}, {21.2f, 2.5f}, {21.2f, 6.5f}, {9.2f, 8.5f}}, w);
      break;
    case Icon::Vibration:
      p.RoundRect({8, 3}, {16, 21}, 2, w);
      p.RoundRect({9.8f, 5.2f}, {14.2f, 18.8f}, 0.6f, w, Mode::Cut);
      p.Polyline({{5, 7}, {3, 9.5f}, {5, 12}, {3, 14.5f}, {5, 17}}, 1.6f, w);
      p.Polyline({{19, 7}, {21, 9.5f}, {19, 12}, {21, 14.5f}, {19, 17}}, 1.6f, w);
      break;
    case Icon::Language: {
      p.Ring({12, 12}, 9, 2, w);
      const engine::Vector2 c(12, 12);
      p.Fill(
          {7, 2}, {17, 22},
          [c](engine::Vector2 q) {
            // Dividing by the radii 4 and 9 turns the globe's meridian ellipse into a unit circle,
            // so a length of 1 means a point on the line.
            engine::Vector2 d = (q - c) / engine::Vector2(4, 9);
            // Multiplying by 4 brings the distance back to grid units at the equator, where the
            // value falls below zero within 0.9 of the line. At x = 12 + 4.9 the length is 1.225,
            // and 0.225 * 4 - 0.9 = 0 is the edge.
            return std::abs(glm::length(d) - 1) * 4 - 0.9f;
          },
          w);
      p.Segment({3.5f, 12}, {20.5f, 12}, 1.8f, w);
      p.Segment({5, 7.5f}, {19, 7.5f}, 1.6f, w);
      p.Segment({5, 16.5f}, {19, 16.5f}, 1.6f, w);
      break;
    }
    case Icon::Privacy:
      p.Polygon({{12, 2.5f}, {20, 5.5f}, {19.5f, 13}, {12, 21.5f}, {4.5f, 13}, {4, 5.5f}}, w);
      p.Polyline({{8.3f, 12}, {11, 14.7f}, {15.8f, 9}}, 2.4f, w, Mode::Cut);
      break;
    case Icon::Coin: {
      const Color gold = kPalette.gold, deep = Hex(0xD08E12), light = Hex(0xFFE08A);
      // The dark disc lies 1.2 units lower than the gold one, so a crescent of it stays visible
      // below as the coin's thickness.
      p.Circle({12, 12.8f}, 10, deep);
      p.Circle({12, 11.6f}, 10, gold);
      p.Ring({12, 11.6f}, 7.3f, 1.4f, deep);
      p.RoundRect({10.7f, 7}, {13.3f, 16.2f}, 1.2f, deep);
      p.Arc({12, 11.6f}, 8.6f, 200, 250, 1.3f, light);
      break;
    }
    case Icon::Star: {
      std::vector<engine::Vector2> pts;
      // Ten corners, 36 degrees apart, alternate between the outer radius 10.5 and the inner 4.6.
      // The start at -90 degrees points up because y runs down, which puts the first tip at (12,
      // 2.3).
      for (int k = 0; k < 10; ++k) {
        float a = -glm::pi<float>() / 2 + static_cast<float>(k) * glm::pi<float>() / 5;
        float r = k % 2 == 0 ? 10.5f : 4.6f;
        pts.push_back({12 + r * std::cos(a), 12.8f + r * std::sin(a)});
      }
      p.Polygon(pts, Hex(0xE59A12));
      // Shrinks the same corners towards the centre for the bright face. The top tip moves from y
      // = 2.3 to 3.77, and the darker star painted first remains as a rim.
      for (auto& q : pts) q = engine::Vector2(12, 12.8f) + (q - engine::Vector2(12, 12.8f)) * 0.86f;
      p.Polygon(pts, kPalette.star);
      break;
    }
    case Icon::NoWifi:
      // The arcs span 42 degrees to either side of 270, which is straight up with y running down,
      // and share the dot's centre.
      for (float r : {5.0f, 9.5f, 14.0f}) p.Arc({12, 19.5f}, r, 228, 312, 2.3f, w);
      p.Circle({12, 19.5f}, 1.9f, w);
      // Cuts a 4.8 wide channel first and then draws the 2.3 wide stroke inside it, which leaves a
      // clear gap of 1.25 on both sides between the stroke and the arcs.
      p.Segment({4, 3.5f}, {20.5f, 20}, 4.8f, w, Mode::Cut);
      p.Segment({4, 3.5f}, {20.5f, 20}, 2.3f, w);
      break;
    case Icon::Video:
      p.RoundRect({2, 6}, {16, 18}, 2.5f, w);
      p.Polygon({{15, 10.5f}, {22, 6.5f}, {22, 17.5f}, {15, 13.5f}}, w);
      p.Polygon({{7, 9}, {7, 15}, {12, 12}}, w, Mode::Cut);
      break;
    case Icon::Flash:
      // A lightning bolt: the flash of the runway cameras.
      p.Polygon({{14.5f, 2}, {5.5f, 13.5f}, {11.2f, 13.5f}, {9, 22}, {18.5f, 10}, {12.6f, 10}}, w);
      break;
    case Icon::Clock:
      p.Ring({12, 12.5f}, 9, 2.4f, w);
      p.Segment({12, 12.5f}, {12, 7}, 2.2f, w);
      p.Segment({12, 12.5f}, {15.5f, 14.5f}, 2.2f, w);
      p.Segment({9.5f, 2}, {14.5f, 2}, 2.2f, w);
      break;
    case Icon::Count: break;
  }
}

// ---- skins: nine-sliced faces, one pixel a canvas unit ----

struct SkinPicture {
  std::shared_ptr<Texture> texture;
  engine::Vector4 border;  // left, bottom, right, top
};

constexpr float kLip = 10;  // the darker band under a button's face
constexpr float kPush = 6;  // how far a pressed face sinks

// With a radius of 40 the picture is 104 x 114: a face 104 high over a lip that shows 10 below it.
// Pressed, the face starts at y = 6 and leaves 4 of the lip visible. The picture's size stays the
// same, so swapping the two sprites does not move the button's outline.
SkinPicture PaintButton(const char* name, Color face, Color lip, bool pressed) {
  const float r = kButtonRadius, w = 2 * (r + 4) + 16, h = 2 * (r + 4) + 16 + kLip;
  ShapePainter p(static_cast<int>(w), 0, static_cast<int>(h));
  p.RoundRect({0, kLip}, {w, h}, r, lip);
  float top = pressed ? kPush : 0;
  p.RoundRect({0, top}, {w, h - kLip + top}, r, face);
  // A soft sheen on the upper half of the face.
  p.RoundRect({6, top + 5}, {w - 6, top + r}, r - 6, {1, 1, 1, pressed ? 0.08f : 0.16f});
  // The border is the radius plus 4, and the bottom one also takes in the lip: 44, 54, 44, 44.
  // Only the 16 x 16 middle stretches both ways, so the corners and the lip keep their size on a
  // button of any larger size.
  return {p.ToTexture(name), {r + 4, r + 4 + kLip, r + 4, r + 4}};
}

SkinPicture PaintSkin(Skin skin) {
  const Palette& c = kPalette;
  switch (skin) {
    case Skin::Panel: {
      // Comes to 128, with 12 more in height for the edge below. The borders are 56, and 68 at the
      // bottom where the edge is included, so 16 units remain to stretch.
      const float r = kPanelRadius, side = 2 * (r + 8) + 16;
      ShapePainter p(static_cast<int>(side), 0, static_cast<int>(side + 12));
      p.RoundRect({0, 12}, {side, side + 12}, r, c.panelEdge);
      p.RoundRect({0, 0}, {side, side}, r, c.panel);
      return {p.ToTexture("ui-panel"), {r + 8, r + 8 + 12, r + 8, r + 8}};
    }
    case Skin::Row: {
      ShapePainter p(72);
      p.RoundRect({0, 0}, {72, 72}, 28, kWhite);
      return {p.ToTexture("ui-row"), {32, 32, 32, 32}};
    }
    case Skin::Pill: {
      // The radius and all the borders are 40, half of the picture, so it is two round caps with
      // no middle of its own. At kSwitchSize's height of 80 the caps appear at their painted size.
      ShapePainter p(80);
      p.RoundRect({0, 0}, {80, 80}, 40, kWhite);
      return {p.ToTexture("ui-pill"), {40, 40, 40, 40}};
    }
    case Skin::Knob: {
      // The disc is 66 across in a picture of 80, which leaves a rim of 7 around it on the track.
      // The shadow, 3 lower, ends at y = 76 and still fits inside.
      ShapePainter p(80);
      p.Circle({40, 43}, 33, {0, 0, 0, 0.18f});
      p.Circle({40, 40}, 33, kWhite);
      return {p.ToTexture("ui-knob"), {0, 0, 0, 0}};
    }
    case Skin::Ring: {
      // Drawn over the store: the pad lets the floor show through, the rim marks its edge, and a
      // faint dark line keeps the rim apart from a light floor.
      ShapePainter p(128);
      p.Circle({64, 64}, 61, {1, 1, 1, 0.22f});
      p.Ring({64, 64}, 61.5f, 3, {0, 0, 0, 0.22f});
      p.Ring({64, 64}, 58, 6, kWhite);
      return {p.ToTexture("ui-ring"), {0, 0, 0, 0}};
    }
    case Skin::Primary: return PaintButton("ui-primary", c.primary, c.primaryLip, false);
    case Skin::PrimaryPressed: return PaintButton("ui-primary-pressed", c.primary, c.primaryLip, true);
    case Skin::Secondary: return PaintButton("ui-secondary", c.secondary, c.secondaryLip, false);
    case Skin::SecondaryPressed:
      return PaintButton("ui-secondary-pressed", c.secondary, c.secondaryLip, true);
    case Skin::Disabled: return PaintButton("ui-disabled", c.disabled, c.disabledLip, false);
    case Skin::Count: break;
  }
  // SkinSprite replaces values out of range before it calls here, so this plain white picture
  // serves a skin that was added to the enum without a case above.
  return {Texture::Solid("ui-none", kWhite), {0, 0, 0, 0}};
}

// Turns an enum value into an array slot. Count has to stay last in Icon and Skin, because
// Index(Count) is also the length of the tables below.
template <class E>
constexpr size_t Index(E e) {
  return static_cast<size_t>(e);
}

// Slides a switch's knob to the side its toggle is on, over a tenth of a second of real time.
class SwitchKnob final : public engine::Component {
 public:
  engine::Handle<Toggle> toggle;
  engine::Handle<RectTransform> knob;
  float travel = 0;  // from the centre to either end

 protected:
  void Start() override { Place(true); }
  void Update() override { Place(false); }
  void OnRemap(const engine::Remap& remap) override {
    remap(toggle);
    remap(knob);
  }

 private:
  // Start calls this with now set, so a switch appears with its knob already at its end and does
  // not slide there on first sight.
  void Place(bool now) {
    Toggle* t = toggle.get();
    RectTransform* k = knob.get();
    if (!t || !k) return;
    float want = t->isOn() ? travel : -travel;
    float x = k->anchoredPosition().x;
    if (x == want) return;
    // The full way is twice the travel. For a travel of 35 and a frame of 1/60 s the step is 70 /
    // 60 / 0.1, about 11.7, so the knob crosses in six frames.
    float step = travel * 2 * time().unscaledDeltaTime / 0.1f;
    // When less than a step remains the knob lands exactly on want. Without that it would swing
    // around the end and the equality test above would not stop it.
    x = now || std::abs(want - x) <= step ? want : x + (want > x ? step : -step);
    k->SetAnchoredPosition({x, k->anchoredPosition().y});
  }
};

// Carries a button's label or icon down with its face while it is pressed.
class PressSink final : public engine::Component {
 public:
  engine::Handle<Button> button;
  engine::Handle<RectTransform> content;

 protected:
  void Update() override {
    Button* b = button.get();
    RectTransform* c = content.get();
    if (!b || !c) return;
    // With y up, half the lip raises the content to the middle of the face: 5 at rest, and 5 - 6 =
    // -1 while pressed, the same 6 units the painted face sinks.
    float y = kLip / 2 - (b->currentState() == engine::ui::Selectable::State::Pressed ? kPush : 0);
    if (c->anchoredPosition().y != y) c->SetAnchoredPosition({c->anchoredPosition().x, y});
  }
  void OnRemap(const engine::Remap& remap) override {
    remap(button);
    remap(content);
  }
};

// A size of exactly 100 x 100 is taken to mean that the caller gave none. Both sides must match:
// 100 x 80 is kept as it is.
Place WithSize(Place place, Vector2 size) {
  if (place.size == Vector2(100, 100)) place.size = size;
  return place;
}

Button* StyledButton(RectTransform& parent, const std::string& name, const std::string& label, Place place,
                     Skin face, Skin pressed) {
  place = WithSize(place, {kButtonWidth, kButtonHeight});
  Button* b = engine::ui::CreateButton(name, parent, label, place);
  // The cast relies on the button's target graphic being an Image, as the sprite swap needs one.
  auto* image = static_cast<Image*>(b->targetGraphic.get());
  image->sprite = SkinSprite(face);
  image->type = Image::Type::Sliced;
  b->transition = engine::ui::Selectable::Transition::SpriteSwap;
  b->spriteState.pressedSprite = SkinSprite(pressed);
  b->spriteState.disabledSprite = SkinSprite(Skin::Disabled);
  engine::Transform* labelObject = b->gameObject()->transform().Find("Label");
  if (auto* text = labelObject ? labelObject->gameObject()->GetComponent<Text>() : nullptr) {
    text->fontSize = kButtonLabelSize;
    text->color = kPalette.inkOnColor;
    // Centred on the face, above its lip.
    text->rectTransform()->SetAnchoredPosition({0, kLip / 2});
    // The label is stretched over the button, so these are insets. On a 420 x 136 button it
    // becomes 372 x 126, and raised by 5 it reaches from the button's top down to the lip.
    text->rectTransform()->SetSizeDelta({-2 * kGap, -kLip});
    // Added only when the Label with its Text was found. IconButton counts on this component being
    // there.
    auto* sink = b->gameObject()->AddComponent<PressSink>();
    sink->button = b;
    sink->content = text->rectTransform();
  }
  return b;
}

}  // namespace

const Palette& Colors() { return kPalette; }

const char* IconName(Icon icon) {
  // The names follow the order of Icon, so a new icon needs its name at the same position. A list
  // that is too short still compiles and leaves null pointers at its end.
  static constexpr std::array<const char*, Index(Icon::Count)> kNames = {
      "close",   "back", "settings", "sound-on", "sound-off", "music", "vibration", "language",
      "privacy", "coin", "star",     "no-wifi",  "video",     "check", "arrow", "flash", "clock"};
  return icon < Icon::Count ? kNames[Index(icon)] : "none";
}

// All callers share one sprite per icon, so changing the returned object changes every image that
// shows it. A value out of range gives the Close icon.
std::shared_ptr<Sprite> IconSprite(Icon icon) {
  static std::array<std::shared_ptr<Sprite>, Index(Icon::Count)> cache;
  if (icon >= Icon::Count) icon = Icon::Close;
  auto& s = cache[Index(icon)];
  if (!s) {
    // Paints the 24-unit grid on 64 pixels, about 2.7 pixels a unit, so a stroke of 3.2 is roughly
    // 8.5 pixels wide.
    ShapePainter p(kIconPixels, 24);
    PaintIcon(icon, p);
    s = SpriteOf(p.ToTexture(std::string("icon-") + IconName(icon)));
    s->name = IconName(icon);
  }
  return s;
}

std::shared_ptr<Sprite> SkinSprite(Skin skin) {
  static std::array<std::shared_ptr<Sprite>, Index(Skin::Count)> cache;
  if (skin >= Skin::Count) skin = Skin::Panel;
  auto& s = cache[Index(skin)];
  if (!s) {
    SkinPicture pic = PaintSkin(skin);
    // The texture is copied and not moved, because its name is still read on the next line.
    s = SpriteOf(pic.texture, pic.border);
    s->name = pic.texture->name;
  }
  return s;
}

RectTransform* SafeArea(RectTransform& root) {
  // On a 1080 x 1920 root this gives 984 x 1776 with its centre 24 below the middle, which leaves
  // 96 at the top and 48 at the other three edges. The shift is half the difference between the
  // top and bottom margins.
  return engine::ui::CreateRect("SafeArea", root,
                                {.position = {0, -(kSafeTop - kSafeMargin) / 2},
                                 .size = {-2 * kSafeMargin, -(kSafeTop + kSafeMargin)},
                                 .anchorMin = {0, 0},
                                 .anchorMax = {1, 1}});
}

Image* Dim(RectTransform& parent, const std::string& name) {
  Image* dim = engine::ui::CreateImage(
      name, parent, {.size = {0, 0}, .anchorMin = {0, 0}, .anchorMax = {1, 1}}, kPalette.dim);
  dim->raycastTarget = true;  // nothing behind a popup is pressed through it
  return dim;
}

// No tint is passed because the panel's picture already has its palette colours painted in; Row's
// picture is white and needs one.
Image* Panel(RectTransform& parent, const std::string& name, const Place& place) {
  Image* panel = engine::ui::CreateImage(name, parent, place);
  panel->sprite = SkinSprite(Skin::Panel);
  panel->type = Image::Type::Sliced;
  return panel;
}

Image* Row(RectTransform& parent, const std::string& name, const Place& place) {
  Image* row = engine::ui::CreateImage(name, parent, place, kPalette.row);
  row->sprite = SkinSprite(Skin::Row);
  row->type = Image::Type::Sliced;
  // The band is only a background, so it takes no presses itself.
  row->raycastTarget = false;
  return row;
}

Text* Title(RectTransform& parent, const std::string& name, const std::string& text, const Place& place) {
  Text* t = engine::ui::CreateText(name, parent, text, place, kTitleSize);
  t->alignment = engine::TextAnchor::MiddleCenter;
  t->color = kPalette.ink;
  return t;
}

Text* Body(RectTransform& parent, const std::string& name, const std::string& text, const Place& place) {
  Text* t = engine::ui::CreateText(name, parent, text, place, kBodySize);
  t->alignment = engine::TextAnchor::MiddleCenter;
  t->color = kPalette.ink;
  t->lineSpacing = 1.15f;
  return t;
}

Button* PrimaryButton(RectTransform& parent, const std::string& name, const std::string& label, Place place) {
  return StyledButton(parent, name, label, place, Skin::Primary, Skin::PrimaryPressed);
}

Button* SecondaryButton(RectTransform& parent, const std::string& name, const std::string& label,
                        Place place) {
  return StyledButton(parent, name, label, place, Skin::Secondary, Skin::SecondaryPressed);
}

Button* IconButton(RectTransform& parent, const std::string& name, Icon icon, Place place) {
  place = WithSize(place, {kIconButtonSize, kIconButtonSize});
  Button* b = StyledButton(parent, name, "", place, Skin::Secondary, Skin::SecondaryPressed);
  // The icon takes the place of the text label, so later lookups of "Label", as in SetInteractable
  // and LocalizeLabel, find nothing on an icon button.
  if (engine::Transform* label = b->gameObject()->transform().Find("Label"))
    b->runtime().Destroy(label->gameObject());
  // Keeps the icon in the proportion 64 to 112 to the shorter side: 64 on the default button,
  // about 91 on one of 160.
  float side = std::min(place.size.x, place.size.y) * (kIconSize / kIconButtonSize);
  Image* image = IconImage(*b->gameObject()->GetComponent<RectTransform>(), "Icon", icon,
                           {.position = {0, kLip / 2}, .size = {side, side}}, kWhite);
  image->raycastTarget = false;
  // The sink still points at the removed label, so it is turned to the icon. The icon starts at
  // kLip / 2, the sink's resting height, and so does not jump on the first update.
  b->gameObject()->GetComponent<PressSink>()->content = image->rectTransform();
  return b;
}

Image* IconImage(RectTransform& parent, const std::string& name, Icon icon, const Place& place, Color color) {
  Image* image = engine::ui::CreateImage(name, parent, place, color);
  image->sprite = IconSprite(icon);
  image->preserveAspect = true;
  return image;
}

// The toggle sits on the track, and the green "On" image covers the whole track while it is on.
// Both sides of the place must be real lengths: with stretched anchors they would be differences
// from the parent, and the knob and its travel would come out wrong.
Toggle* Switch(RectTransform& parent, const std::string& name, Place place, bool isOn) {
  place = WithSize(place, kSwitchSize);
  Image* track = engine::ui::CreateImage(name, parent, place, kPalette.switchOff);
  track->sprite = SkinSprite(Skin::Pill);
  track->type = Image::Type::Sliced;
  auto* toggle = track->gameObject()->AddComponent<Toggle>();
  toggle->targetGraphic = track;
  toggle->transition = engine::ui::Selectable::Transition::None;
  Image* on =
      engine::ui::CreateImage("On", *track->rectTransform(),
                              {.size = {0, 0}, .anchorMin = {0, 0}, .anchorMax = {1, 1}}, kPalette.good);
  on->sprite = SkinSprite(Skin::Pill);
  on->type = Image::Type::Sliced;
  // Neither this image nor the knob takes presses, so a press anywhere on the switch goes to the
  // track, which carries the toggle.
  on->raycastTarget = false;
  toggle->graphic = on;
  float knobSide = place.size.y;
  Image* knob = engine::ui::CreateImage("Knob", *track->rectTransform(), {.size = {knobSide, knobSide}});
  knob->sprite = SkinSprite(Skin::Knob);
  knob->raycastTarget = false;
  auto* slide = track->gameObject()->AddComponent<SwitchKnob>();
  slide->toggle = toggle;
  slide->knob = knob->rectTransform();
  // For the default 150 x 80 the knob is 80 wide and moves (150 - 80) / 2 = 35 to either side of
  // the centre.
  slide->travel = (place.size.x - knobSide) / 2;
  // Placed here as well as in SwitchKnob's Start, so the position is right before the component
  // first runs.
  knob->rectTransform()->SetAnchoredPosition({isOn ? slide->travel : -slide->travel, 0});
  // Sets the starting state without reporting it as a change made by the player.
  toggle->SetIsOnWithoutNotify(isOn);
  return toggle;
}

Toggle* SwitchRow(RectTransform& parent, const std::string& name, Icon icon, const std::string& label,
                  const Place& place, bool isOn) {
  Image* row = Row(parent, name, place);
  RectTransform& r = *row->rectTransform();
  const float h = place.size.y;
  IconImage(r, "Icon", icon,
            {.position = {kGap + kIconSize / 2, 0},
             .size = {kIconSize, kIconSize},
             .anchorMin = {0, 0.5f},
             .anchorMax = {0, 0.5f}},
            kPalette.secondary)
      ->raycastTarget = false;
  // The label gets what the icon and the switch leave free: 112 on the left and 198 on the right.
  // In a row 800 wide it runs from 112 to 602, and the switch begins at 626, one gap further on.
  // The position of -43 is half the difference between the two insets.
  const float textLeft = 2 * kGap + kIconSize, textRight = kSwitchSize.x + 2 * kGap;
  Text* text = engine::ui::CreateText("Label", r, label,
                                      {.position = {(textLeft - textRight) / 2, 0},
                                       .size = {-(textLeft + textRight), 0},
                                       .anchorMin = {0, 0},
                                       .anchorMax = {1, 1}},
                                      kBodySize);
  text->alignment = engine::TextAnchor::MiddleLeft;
  text->color = kPalette.ink;
  (void)h;
  // Returns the toggle and not the row, since callers need the state; the row is the parent of the
  // switch.
  return Switch(r, "Switch",
                {.position = {-kGap - kSwitchSize.x / 2, 0},
                 .size = kSwitchSize,
                 .anchorMin = {1, 0.5f},
                 .anchorMax = {1, 0.5f}},
                isOn);
}

// The centre lies a fifth of the size inside both edges. A button of 112 is therefore 22.4 in from
// the corner and sticks out by 56 - 22.4 = 33.6.
Place TopRightCorner(float size) {
  return {.position = {-size * 0.2f, -size * 0.2f},
          .size = {size, size},
          .anchorMin = {1, 1},
          .anchorMax = {1, 1}};
}

// The engine swaps the face's sprite, but the label has to be recoloured by hand. An icon button
// has no Label, so there only the face changes.
void SetInteractable(Button& button, bool interactable) {
  button.interactable = interactable;
  if (engine::Transform* label = button.gameObject()->transform().Find("Label"))
    if (auto* text = label->gameObject()->GetComponent<Text>())
      text->color = interactable ? kPalette.inkOnColor : Color{1, 1, 1, 0.75f};
}

// The text must not be null. This adds a component and does not look for an existing one, so call
// it once per text; StringTableEntryReference::ChangeReferenString can change the key later.
engine::ui::Text* Localized(engine::ui::Text* text, const std::string& key) {
  text->gameObject()->AddComponent<engine::LocalizedText>(key);
  return text;
}

// Does nothing on a button without a Label, such as one from IconButton.
void LocalizeLabel(engine::ui::Button& button, const std::string& key) {
  if (engine::Transform* label = button.gameObject()->transform().Find("Label"))
    if (auto* text = label->gameObject()->GetComponent<engine::ui::Text>()) Localized(text, key);
}

}  // namespace style
