// The same as rules_alone.cpp, but including the record layer, which the rules
// library does not link: this must not compile.
#include "problem/problem.h"
#include "shogi/position.h"

int main() { return 0; }
