// The start-up floor: a static program that returns at once, timed beside the game's start-up.
int main() { return 0; }
