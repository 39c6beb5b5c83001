// Placeholder until the window's tests land.
int main() { return 0; }
