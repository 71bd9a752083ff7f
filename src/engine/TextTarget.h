// Anything that shows a string: UI text, world-space text. Localised text components write through
// it, so localisation needs no knowledge of the widgets.
#pragma once

#include <string>

namespace engine {

class TextTarget {
 public:
  virtual ~TextTarget() = default;
  virtual void SetText(const std::string& text) = 0;
  virtual const std::string& GetText() const = 0;
};

}  // namespace engine
