// The options of a run.
#pragma once

namespace ranzo {

struct Options {
  bool check = false;     // --check: play every solution on its position
  bool exact = false;     // --exact: the move lines written from the moves
  bool standard = false;  // --standard: in the notation today's readers expect
  bool html = false;      // --html: every problem on one page, <prefix>.html
};

}  // namespace ranzo
