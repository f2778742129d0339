// Duplora: picks the front end, builds the modules and runs the game.
#include <cstdio>

int main() {
    std::puts("Duplora is being built.");
    return 0;
}
