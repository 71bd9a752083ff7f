// A dictionary that also keeps the parallel key and value lists a scene configuration stores.
// OnBeforeSerialize refills the lists from the pairs; OnAfterDeserialize rebuilds the pairs from the
// lists, keeping what it can when their lengths differ (and saying so).
#pragma once

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "engine/Log.h"

namespace Vemko::Utilities {

template <class TKey, class TValue>
class SerializableDictionary : public std::map<TKey, TValue> {
 public:
  std::vector<TKey> keys;
  std::vector<TValue> values;

  SerializableDictionary() = default;
  explicit SerializableDictionary(const std::map<TKey, TValue>& source) {
    for (auto& [k, v] : source) {
      keys.push_back(k);
      values.push_back(v);
      this->emplace(k, v);
    }
  }

  void OnBeforeSerialize() {
    keys.clear();
    values.clear();
    for (auto& [k, v] : *this) {
      keys.push_back(k);
      values.push_back(v);
    }
  }

  void OnAfterDeserialize() {
    this->clear();
    if (keys.size() != values.size())
      engine::Log::Error("Tried to deserialize a SerializableDictionary, but the amount of keys (" +
                         std::to_string(keys.size()) + ") does not match the number of values (" +
                         std::to_string(values.size()) + ") which indicates that something went wrong");
    size_t n = std::min(keys.size(), values.size());
    for (size_t i = 0; i < n; ++i) (*this)[keys[i]] = values[i];
  }
};

}  // namespace Vemko::Utilities
