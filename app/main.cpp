#include <cstdio>
int main() { std::puts("lumbra32: not yet"); return 0; }
