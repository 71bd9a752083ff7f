/*
 * Looks up a style by scanning the list, with null for an unknown id.
 */
#include "catalogue/StyleData.h"

const StyleData* CustomStyleManager::GetStyleData(int id) const {
  for (const StyleData& s : styleList)
    if (s.styleId == id) return &s;
  return nullptr;
}
