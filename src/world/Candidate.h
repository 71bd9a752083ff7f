// One contestant's place in the ranking of a show; the player is named "You".
#pragma once

#include <string>

struct Candidate {
  std::string name;
  int score = 0;
  Candidate(std::string n, int s) : name(std::move(n)), score(s) {}
};
