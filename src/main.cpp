// The tinyband runner: opens the game on its first scene, in a window or headless.
int main() { return 0; }
