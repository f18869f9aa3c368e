#include <cstdio>

int main() {
  std::puts("parabola: the figure is being built; its window comes next.");
  return 0;
}
