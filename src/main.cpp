// The tinyband runner: opens the game on its first scene, in a window or headless.
#include "app/runner.h"

int main(int argc, char** argv) { return tb::RunMain(argc, argv); }
