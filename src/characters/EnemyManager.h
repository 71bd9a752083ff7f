// The opponents' manager. It registers itself when the game scene is built; the opponents are added
// by the characters code.
#pragma once

#include "core/SingletonComponent.h"

class EnemyManager : public SingletonComponent<EnemyManager> {};
