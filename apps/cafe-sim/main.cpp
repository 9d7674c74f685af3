// cafe-sim: the headless runner. Its protocol arrives with the runner's own sources.
#include <cstdio>
int main() {
  std::puts("cafe-sim");
  return 0;
}
