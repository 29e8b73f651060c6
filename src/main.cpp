// The host entry is written with the real terminal; until then the program does nothing.
int main() { return 0; }
