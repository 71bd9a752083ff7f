// Sounds and feedback effects of the whole game. It registers itself when the game scene is built;
// the sounds and effects are added by the feedback code.
#pragma once

#include "core/SingletonComponent.h"

class FeelingManager : public SingletonComponent<FeelingManager> {};
