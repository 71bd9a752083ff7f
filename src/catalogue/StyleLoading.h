// The style list is part of the game scene: it is read when the scene is built, before the save
// record's outfit is looked up in it.
#pragma once

#include <string>

#include "catalogue/StyleTable.h"

class CustomStyleManager;

// Reads <contentRoot>/styles/styles.json into the manager's styleList; false (and an error logged)
// when the table is missing or broken, leaving the list empty.
// With `effects`, effect styles get their effectPrefab from it (see FillStyleList).
bool LoadStyleTable(CustomStyleManager& manager, const std::string& contentRoot,
                    const EffectTemplateSource& effects = {});
