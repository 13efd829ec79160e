// rovan: the game's entry point.
#include <cstdio>

int main() {
    std::printf("rovan\n");
    return 0;
}
