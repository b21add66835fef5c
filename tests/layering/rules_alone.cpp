// Compiled with the rules library's include folder alone: it needs nothing else.
#include "shogi/movegen.h"
#include "shogi/position.h"

int main() { return ranzo::shogi::HasLegalMove(ranzo::shogi::Position()) ? 1 : 0; }
