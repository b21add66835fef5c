// The same as judge_alone.cpp, but including the page, a layer the judges'
// library does not link: this must not compile.
#include "html/page.h"
#include "judge/check.h"

int main() { return 0; }
