// Compiled with the include folders of the judges' library and of the layers
// it links: the judges need nothing of the program, the page or the formats.
#include "judge/check.h"
#include "judge/solve.h"

int main() { return ranzo::CheckVerdict().Sound() ? 0 : 1; }
