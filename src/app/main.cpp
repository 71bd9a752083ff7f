/*
 * Parses the arguments, then either prints the error with the usage text and returns 2, or returns
 * Run's exit code.
 */
#include <iostream>
#include <string>
#include <vector>

#include "app/App.h"
#include "app/Options.h"

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  app::ParseResult parsed = app::ParseOptions(args);
  if (!parsed.error.empty()) {
    std::cerr << "runway: " << parsed.error << "\n" << app::Usage();
    return 2;
  }
  return app::Run(parsed.options);
}
