/*
 * Implements a drop-down whose list is built on demand, and a single-line text editor. In the
 * drop-down, SetValue and a chosen item go through Set, while Show creates a blocker and then the
 * list over it, and Hide destroys both. In the input field, text from code, typing and Backspace
 * go through Set, which updates the label before listeners run. Return, Escape, deselection and
 * disabling meet in EndEdit, where focused_ lets each edit end once.
 */
#include "engine/ui/Dropdown.h"

#include <algorithm>
#include <cctype>

#include "engine/Log.h"
#include "engine/Runtime.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"

namespace engine::ui {

// ---- Dropdown --------------------------------------------------------------------------------------

void Dropdown::SetValue(int v) { Set(v, true); }
void Dropdown::SetValueWithoutNotify(int v) { Set(v, false); }

// Clamps the index, so with 3 options 7 becomes 2 and -1 becomes 0. The caption is refreshed even
// when the index stays the same, since the option behind it may have been edited; listeners hear
// only of a changed index.
void Dropdown::Set(int v, bool notify) {
  int n = static_cast<int>(options.size());
  v = n == 0 ? 0 : std::clamp(v, 0, n - 1);
  bool changed = v != value_;
  value_ = v;
  RefreshShownValue();
  if (changed && notify) onValueChanged.Invoke(value_);
}

void Dropdown::AddOptions(const std::vector<std::string>& texts) {
  for (const std::string& t : texts) options.push_back({t, nullptr});
  RefreshShownValue();
}

// Puts the value back to 0 without running onValueChanged.
void Dropdown::ClearOptions() {
  options.clear();
  value_ = 0;
  RefreshShownValue();
}

// `options` is public and can shrink without passing through Set, so the index is pulled back into
// range before it is used: value 4 with 2 options left becomes 1. No event is sent for that.
void Dropdown::RefreshShownValue() {
  int n = static_cast<int>(options.size());
  if (value_ >= n) value_ = n == 0 ? 0 : n - 1;
  const OptionData* shown = n > 0 ? &options[value_] : nullptr;
  if (Text* t = captionText.get()) t->SetText(shown ? shown->text : "");
  if (Image* img = captionImage.get()) {
    img->sprite = shown ? shown->image : nullptr;
    // An option without an image switches the caption image off, so no empty picture is drawn.
    img->SetEnabled(img->sprite != nullptr);
  }
}

bool Dropdown::HandlesPointer(PointerEventType type) const {
  return type == PointerEventType::Click || Selectable::HandlesPointer(type);
}

void Dropdown::OnPointerClick(PointerEventData&) { Show(); }

void Dropdown::Start() {
  if (RectTransform* t = templateRect.get(); t && t->gameObject()->activeSelf())
    t->gameObject()->SetActive(false);
  RefreshShownValue();
}

void Dropdown::Show() {
  // IsExpanded follows the list_ handle, so a second call while the list is open does not build
  // another one.
  if (!isActiveAndEnabled() || !IsInteractable() || IsExpanded()) return;
  RectTransform* self = gameObject()->GetComponent<RectTransform>();
  Canvas* root = self ? self->rootCanvas() : nullptr;
  RectTransform* rootRect = root ? root->gameObject()->GetComponent<RectTransform>() : nullptr;
  if (!rootRect) {
    Log::Warning("Dropdown: '" + gameObject()->name + "' is not on a canvas");
    return;
  }
  // Made before the list: the list is then the later child of the same canvas, drawn over the
  // blocker and hit before it.
  SceneObject* blocker = runtime().CreateObject("Blocker", &root->transform());
  blocker->AddComponent<RectTransform>()->Stretch();
  // A clear Image still catches clicks, because hit testing looks at raycastTarget and not at the
  // colour.
  blocker->AddComponent<Image>()->color = Color::Clear();
  auto* close = blocker->AddComponent<Button>();
  close->transition = Transition::None;
  close->onClick.AddListener(*this, [](Dropdown& d) { d.Hide(); });
  blocker_ = blocker;
  // A template without a Toggle item gives null as well, and the plain column is used instead.
  SceneObject* list = templateRect ? BuildFromTemplate(*rootRect) : nullptr;
  list_ = list ? list : BuildDefault(*rootRect);
}

namespace {
std::string ItemName(int i, const std::string& text) { return "Item " + std::to_string(i) + ": " + text; }
}  // namespace

// Builds one row per option, each as large as the dropdown. For a 200 x 40 dropdown with 3 options
// the list is 200 x 120 and its rows sit at 0, -40 and -80 from the top edge.
SceneObject* Dropdown::BuildDefault(RectTransform& parent) {
  RectTransform* self = gameObject()->GetComponent<RectTransform>();
  Vector2 size = self->size();
  int n = static_cast<int>(options.size());
  auto corners = self->GetWorldCorners();
  Vector3 topLeft = parent.transform().InverseTransformPoint(corners[0]);  // the dropdown's bottom left

  SceneObject* list = runtime().CreateObject("Dropdown List", &parent.transform());
  auto* lrt = list->AddComponent<RectTransform>();
  // With the pivot at the top left, the local position set below puts that corner on the
  // dropdown's bottom left, and the list grows downwards.
  lrt->SetPivot({0, 1});
  lrt->SetSizeDelta({size.x, size.y * n});
  list->transform().SetLocalPosition({topLeft.x, topLeft.y, 0});
  list->AddComponent<Image>()->color = Color{0.9f, 0.9f, 0.9f, 1};
  float fontSize = captionText ? captionText->fontSize : size.y * 0.5f;
  for (int i = 0; i < n; ++i) {
    SceneObject* item = runtime().CreateObject(ItemName(i, options[i].text), &list->transform());
    auto* irt = item->AddComponent<RectTransform>();
    // Anchored along the whole top edge, a row takes its width from the list, so the size delta
    // gives only the height.
    irt->SetAnchors({0, 1}, {1, 1});
    irt->SetPivot({0.5f, 1});
    irt->SetSizeDelta({0, size.y});
    irt->SetAnchoredPosition({0, -size.y * i});
    item->AddComponent<Image>();
    auto* toggle = item->AddComponent<Toggle>();
    // Marking the current item must not count as a choice, so it is done without an event.
    toggle->SetIsOnWithoutNotify(i == value_);
    SceneObject* label = runtime().CreateObject("Item Label", &item->transform());
    label->AddComponent<RectTransform>()->Stretch();
    auto* text = label->AddComponent<Text>();
    text->fontSize = fontSize;
    text->color = Color::Black();
    text->alignment = TextAnchor::MiddleLeft;
    text->SetText(options[i].text);
    // The toggle's new state is ignored: pressing the item already chosen switches its toggle off,
    // Set finds no change, and the list just closes.
    toggle->onValueChanged.AddListener(*this, [i](Dropdown& d, bool) {
      d.Set(i, true);
      d.Hide();
    });
  }
  return list;
}

// Copies the template, uses the item inside it as the pattern for one row per option, then hides
// the pattern. The null return comes before anything is created, so the caller can build the
// default list.
SceneObject* Dropdown::BuildFromTemplate(RectTransform& parent) {
  SceneObject* tpl = templateRect->gameObject();
  Toggle* tplItem = tpl->GetComponentInChildren<Toggle>(true);
  if (!tplItem) {
    Log::Warning("Dropdown: the template of '" + gameObject()->name + "' has no item with a Toggle");
    return nullptr;
  }
  // Where the label sits inside the item, to find it again in the copies.
  std::string labelPath;
  // A label two levels down gives a path such as "Row/Label", without the item's own name because
  // the search starts at the item. The path stays empty when itemText is unset or outside the
  // item; the first Text found in the copy is used then.
  if (Text* label = itemText.get(); label && label->transform().IsChildOf(&tplItem->transform())) {
    for (Transform* t = &label->transform(); t != &tplItem->transform(); t = t->parent())
      labelPath = labelPath.empty() ? t->gameObject()->name : t->gameObject()->name + "/" + labelPath;
  }
  SceneObject* list = runtime().Instantiate(*tpl, &transform());
  list->name = "Dropdown List";
  list->SetActive(true);
  // Moved to the top of the canvas so it draws over everything, keeping the rect it had in place:
  // its anchors would otherwise stretch it over the canvas.
  if (auto* lrt = list->GetComponent<RectTransform>()) {
    Vector2 size = lrt->size();
    Vector3 pivotWorld = lrt->transform().position();
    list->transform().SetParent(&parent.transform(), true);
    // With both anchors on one point the size delta is the whole size, so the stored size holds
    // whatever the canvas measures.
    lrt->SetAnchors({0.5f, 0.5f}, {0.5f, 0.5f});
    lrt->SetSizeDelta(size);
    lrt->transform().SetPosition(pivotWorld);
    lrt->Sync();
  } else {
    list->transform().SetParent(&parent.transform(), true);
  }
  Toggle* itemToggle = list->GetComponentInChildren<Toggle>(true);
  SceneObject* itemObj = itemToggle->gameObject();
  RectTransform* itemRect = itemObj->GetComponent<RectTransform>();
  Transform* content = itemObj->transform().parent();
  float h = itemRect ? itemRect->size().y : 0;
  // Rows step down from where the pattern sits: at y -5 with height 30 they land on -5, -35 and
  // -65.
  Vector2 base = itemRect ? itemRect->anchoredPosition() : Vector2(0, 0);
  int n = static_cast<int>(options.size());
  for (int i = 0; i < n; ++i) {
    SceneObject* item = runtime().Instantiate(*itemObj, content);
    item->name = ItemName(i, options[i].text);
    item->SetActive(true);
    if (auto* rt = item->GetComponent<RectTransform>()) rt->SetAnchoredPosition(base - Vector2(0, h * i));
    Text* label = nullptr;
    if (!labelPath.empty())
      if (Transform* t = item->transform().Find(labelPath)) label = t->gameObject()->GetComponent<Text>();
    if (!label) label = item->GetComponentInChildren<Text>(true);
    if (label) label->SetText(options[i].text);
    auto* toggle = item->GetComponent<Toggle>();
    toggle->SetIsOnWithoutNotify(i == value_);
    toggle->onValueChanged.AddListener(*this, [i](Dropdown& d, bool) {
      d.Set(i, true);
      d.Hide();
    });
  }
  // The pattern would show as an extra row, so it is switched off once the last copy has been
  // made.
  itemObj->SetActive(false);
  // Content between the list and its items grows to fit the rows, 5 of height 30 making 150.
  // Content with a LayoutGroup is left to that group, and a list that holds the items directly
  // keeps its size.
  if (content && content != &list->transform())
    if (auto* crt = content->gameObject()->GetComponent<RectTransform>();
        crt && !content->gameObject()->GetComponent<LayoutGroup>())
      crt->SetSizeWithCurrentAnchors(Axis::Vertical, h * n);
  return list;
}

// Switching an object off before destroying it takes it out of drawing and hit testing at once.
// The handles are reset too, so IsExpanded is false right away, and a call on a closed dropdown
// does nothing.
void Dropdown::Hide() {
  for (Handle<SceneObject>* h : {&list_, &blocker_}) {
    if (SceneObject* o = h->get()) {
      o->SetActive(false);
      runtime().Destroy(o);
    }
    h->Reset();
  }
}

void Dropdown::OnDisable() {
  Selectable::OnDisable();
  Hide();
}

void Dropdown::OnRemap(const Remap& remap) {
  Selectable::OnRemap(remap);
  remap(captionText);
  remap(captionImage);
  remap(templateRect);
  remap(itemText);
  // The open list is dropped, not remapped, so the dropdown starts out closed with no list of its
  // own to destroy.
  list_.Reset();
  blocker_.Reset();
}

// ---- InputField ------------------------------------------------------------------------------------

namespace {
// Byte length of the code point starting at s[i].
size_t CodePointLength(std::string_view s, size_t i) {
  auto c = static_cast<unsigned char>(s[i]);
  // The high bits of the lead byte give the length: 0xE2 means 3. A stray continuation byte counts
  // as 1, and a sequence cut off by the end of the string is shortened to what is left.
  size_t n = c < 0x80 ? 1 : (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xE ? 3 : (c >> 3) == 0x1E ? 4 : 1;
  return std::min(n, s.size() - i);
}
}  // namespace

// Drops characters that do not fit and keeps the rest; only kept ones count towards the limit. As
// an IntegerNumber with limit 3, "a-12-34" becomes "-12".
std::string InputField::Validate(std::string_view candidate) const {
  std::string out;
  int count = 0;
  for (size_t i = 0; i < candidate.size();) {
    size_t len = CodePointLength(candidate, i);
    std::string_view cp = candidate.substr(i, len);
    i += len;
    if (characterLimit > 0 && count >= characterLimit) break;
    if (contentType == ContentType::IntegerNumber) {
      bool digit = len == 1 && std::isdigit(static_cast<unsigned char>(cp[0]));
      // Tested against the output, not the input position, so "x-5" still gives "-5".
      bool minus = len == 1 && cp[0] == '-' && out.empty();
      if (!digit && !minus) continue;
    } else if (len == 1 && (cp[0] == '\n' || cp[0] == '\r')) {
      continue;  // one line only
    }
    out += cp;
    ++count;
  }
  return out;
}

void InputField::SetText(const std::string& text) { Set(Validate(text), true); }
void InputField::SetTextWithoutNotify(const std::string& text) { Set(Validate(text), false); }

// Expects text that already keeps the field's rules. Unchanged text returns early, so a keystroke
// that Validate dropped runs no event.
void InputField::Set(const std::string& text, bool notify) {
  if (text == text_) return;
  text_ = text;
  UpdateLabel();
  if (notify) onValueChanged.Invoke(text_);
}

void InputField::UpdateLabel() const {
  if (Text* t = textComponent.get()) t->SetText(text_);
  if (Graphic* p = placeholder.get()) p->SetEnabled(text_.empty());
}

bool InputField::HandlesPointer(PointerEventType type) const {
  return type == PointerEventType::Click || Selectable::HandlesPointer(type);
}

void InputField::OnPointerClick(PointerEventData&) { ActivateInputField(); }

void InputField::ActivateInputField() {
  if (focused_ || !isActiveAndEnabled() || !IsInteractable()) return;
  // Set before SetSelected, which calls OnSelect and so comes back here; the check above then ends
  // the recursion.
  focused_ = true;
  textAtFocus_ = text_;
  runtime().Extension<EventSystem>().SetSelected(this);
}

void InputField::DeactivateInputField() { EndEdit(false); }

// focused_ is cleared first because SetSelected(nullptr) below leads through OnDeselect back to
// this method, and onEndEdit must not run twice.
void InputField::EndEdit(bool cancel) {
  if (!focused_) return;
  focused_ = false;
  // Restoring goes through Set, so when the text differs onValueChanged runs before onEndEdit.
  if (cancel) Set(textAtFocus_, true);
  onEndEdit.Invoke(text_);
  EventSystem& es = runtime().Extension<EventSystem>();
  // The selection may already have moved on, by a press elsewhere or by a listener, and must not
  // be cleared then.
  if (es.currentSelected() == this) es.SetSelected(nullptr);
}

void InputField::OnSelect() { ActivateInputField(); }
void InputField::OnDeselect() { EndEdit(false); }

void InputField::OnTextInput(std::string_view utf8) {
  if (!focused_) return;
  // The whole text is checked again, not just the new part, so the limit and the leading minus are
  // judged in place: a "-" typed after "12" is dropped.
  Set(Validate(text_ + std::string(utf8)), true);
}

void InputField::OnKeyDown(int key) {
  if (!focused_) return;
  switch (key) {
    case keys::Backspace:
      if (!text_.empty()) {
        // Steps back over UTF-8 continuation bytes to the lead byte, so a whole code point goes:
        // in "aé", 3 bytes long, i moves from 2 to 1 and "a" is left.
        size_t i = text_.size() - 1;
        while (i > 0 && (static_cast<unsigned char>(text_[i]) & 0xC0) == 0x80) --i;
        Set(text_.substr(0, i), true);
      }
      break;
    case keys::Return: EndEdit(false); break;
    case keys::Escape: EndEdit(true); break;
    default: break;
  }
}

void InputField::OnDisable() {
  Selectable::OnDisable();
  EndEdit(false);
}

void InputField::OnRemap(const Remap& remap) {
  Selectable::OnRemap(remap);
  remap(textComponent);
  remap(placeholder);
  // A field starts unfocused, since the event system has not selected it.
  focused_ = false;
}

}  // namespace engine::ui
