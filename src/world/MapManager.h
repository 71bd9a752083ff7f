// The store map's manager. It registers itself when the game scene is built; the level set-up,
// shelves and stage that it owns are added by the shop-world code.
#pragma once

#include "core/SingletonComponent.h"

class MapManager : public SingletonComponent<MapManager> {};
