// The options of a run.
#pragma once

namespace ranzo {

struct Options {
  bool check = false;     // --check: play every solution on its position
  bool exact = false;     // --exact: the move lines written from the moves
  bool standard = false;  // --standard: in the notation today's readers expect
  int writers = 0;        // --writers N: threads that write problem files, 1 to 4; 0: by the processors
};

}  // namespace ranzo
