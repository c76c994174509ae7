#include <cstdio>

int main() {
  std::puts("tvstation: not built yet.");
  return 0;
}
