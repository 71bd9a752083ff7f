/*
 * Hands the command line to RunImportTool and exits with its status.
 */
#include <iostream>
#include <string>
#include <vector>

#include "import/Import.h"

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  return RunImportTool(args, std::cout, std::cerr);
}
