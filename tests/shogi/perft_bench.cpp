// Prints move-path counts with their time, for the positions below or for
//     ranzo_perft_bench "SFEN" DEPTH
// Counts to compare with: the starting position gives 30, 900, 25470,
// 719731 and 19861490 for depths 1 to 5.
#include <chrono>
#include <cstdio>
#include <cstdlib>

#include "shogi/movegen.h"
#include "shogi/sfen.h"

namespace {

void Run(const char* name, const char* sfen, int depth) {
  const ranzo::shogi::Position pos = ranzo::test::PositionFromSfen(sfen);
  for (int d = 1; d <= depth; ++d) {
    const auto start = std::chrono::steady_clock::now();
    const std::uint64_t n = ranzo::shogi::Perft(pos, d);
    const double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::printf("%-10s depth %d  %12llu  %8.3f s  %6.2f M/s\n", name, d, static_cast<unsigned long long>(n),
                s, s > 0 ? static_cast<double>(n) / s / 1e6 : 0.0);
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 3) {
    Run("given", argv[1], std::atoi(argv[2]));
    return 0;
  }
  Run("start", "lnsgkgsnl/1r5b1/ppppppppp/9/9/9/PPPPPPPPP/1B5R1/LNSGKGSNL b - 1", 5);
  Run("matsuri", "l6nl/5+P1gk/2np1S3/p1p4Pp/3P2Sp1/1PPb2P1P/P5GS1/R8/LN4bKL w RGgsn5p 1", 3);
  Run("problem", "4k4/9/4P4/9/9/9/9/9/9 b G2r2b3g4s4n4l17p 1", 3);
  return 0;
}
