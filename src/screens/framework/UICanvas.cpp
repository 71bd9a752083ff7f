/*
 * Shows and hides a screen; the flag changes before the object does, so a repeated call returns at
 * once.
 */
#include "screens/framework/UICanvas.h"

#include "engine/SceneObject.h"
#include "engine/ui/Selectable.h"

void UICanvas::OnOpen() {
  if (open_) return;
  open_ = true;
  gameObject()->SetActive(true);
  Opened();
}

void UICanvas::OnClose() {
  if (!open_) return;
  open_ = false;
  gameObject()->SetActive(false);
  Closed();
}

void UICanvas::OnRemap(const engine::Remap& remap) { remap(backButton); }
