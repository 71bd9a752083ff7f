/*
 * Plays the click sound and closes the notice on its button.
 */
#include "screens/lobby/CanvasNoVideo.h"

#include "engine/Runtime.h"
#include "screens/framework/ScreenCalls.h"

void CanvasNoVideo::OnClickClose() {
  runtime().Extension<ScreenCalls>().PlayClickSound();
  OnClose();
}
