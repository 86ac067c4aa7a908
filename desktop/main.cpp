#include <cstdio>
int main() { std::puts("cakeparty"); return 0; }
