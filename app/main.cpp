#include "platform/foundation/Logger.h"

#include <cstdio>

int main(int argc, char** argv) {
  std::puts("tvapp: start-up is not built yet.");
  return 0;
}
