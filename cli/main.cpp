#include <iostream>
#include <string>
#include <vector>

#include "cli_runner.h"
#include "parsers.h"

int main(int argc, char** argv) {
  const std::vector<std::string> Arguments(argv + 1, argv + argc);
  return nocturo::RunNocturoCli(Arguments, nocturo::ThousandSeparatorFromLocale(), std::cout,
                                std::cerr);
}
