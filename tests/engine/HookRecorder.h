// A component that writes every hook it receives into a shared journal, "name:Hook".
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/Runtime.h"

namespace testing_support {

using Journal = std::shared_ptr<std::vector<std::string>>;

// Recorders that are given the same journal interleave their entries in the order the hooks
// arrive, so one list shows the call order across components.
class HookRecorder : public engine::Component {
 public:
  HookRecorder(Journal j, std::string name) : journal(std::move(j)), label(std::move(name)) {}
  Journal journal;
  std::string label;
  int updates = 0;

 protected:
  // Dereferences the journal without a check, so a recorder needs a non-null one before its first
  // hook.
  void Note(const char* hook) { journal->push_back(label + ":" + hook); }
  void Awake() override { Note("Awake"); }
  void OnEnable() override { Note("OnEnable"); }
  void Start() override { Note("Start"); }
  void FixedUpdate() override { Note("FixedUpdate"); }
  void Update() override {
    ++updates;
    Note("Update");
  }
  void LateUpdate() override { Note("LateUpdate"); }
  // One hook yields two entry names: true is logged as Pause, false as Resume.
  void OnApplicationPause(bool p) override { Note(p ? "Pause" : "Resume"); }
  void OnApplicationQuit() override { Note("Quit"); }
  void OnDisable() override { Note("OnDisable"); }
  void OnDestroy() override { Note("OnDestroy"); }
};

inline Journal NewJournal() { return std::make_shared<std::vector<std::string>>(); }

// Entries of the journal that start with `prefix`.
inline std::vector<std::string> Only(const Journal& j, const std::string& prefix) {
  std::vector<std::string> out;
  // With position 0, rfind can match only at the start. Include the colon in the prefix: "a" would
  // also pick up "ab:Start", "a:" would not.
  for (auto& s : *j)
    if (s.rfind(prefix, 0) == 0) out.push_back(s);
  return out;
}

}  // namespace testing_support
