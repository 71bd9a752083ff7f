// The screen manager. It registers itself when the game scene is built; the screens it opens and
// closes are added by the screen framework.
#pragma once

#include "core/SingletonComponent.h"

class UIManager : public SingletonComponent<UIManager> {};
