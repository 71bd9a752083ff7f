#include "characters/EnemyManager.h"

void EnemyManager::OnRemap(const engine::Remap&) {}
