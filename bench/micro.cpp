// The CPU part of a run, apart from the file system: decoding a record with
// the formatting of its body, and the translation of a move text.
#include <benchmark/benchmark.h>

#include <cstring>
#include <string>

#include "output/writer.h"
#include "problem/problem.h"
#include "solution/translator.h"

using namespace ranzo;

namespace {

ProblemRecord SampleRecord() {
  ProblemRecord r;
  r.fill(' ');
  std::memcpy(r.data(), "0010000001", 10);
  for (int g = 0; g < 9; ++g) r[10 + 10 * g + 9] = '/';
  r[10] = 'H', r[11] = 'J', r[20] = 'Q', r[22] = 'j', r[30] = 'G', r[45] = 'z';
  std::memcpy(r.data() + 106, "\x8D\xEC\x8E\xD2\x95\x73\x8F\xDA", 8);  // 作者不詳
  std::memcpy(r.data() + 151, "199004001", 9);
  std::memcpy(r.data() + 157, "  001", 5);
  r[202] = '0', r[203] = '0';
  return r;
}

void BM_DecodeAndFormat(benchmark::State& state) {
  const ProblemRecord record = SampleRecord();
  Problem problem;
  StringConsole console;
  std::string body;
  for (auto _ : state) {
    console.text.clear();
    body.clear();
    DecodeProblemRecord(record, "tsume", 1, problem, console);
    FormatProblemBody(problem, body);
    benchmark::DoNotOptimize(body.data());
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_DecodeAndFormat);

void BM_TranslateMoveText(benchmark::State& state) {
  // 24飛同玉23金13玉同飛/ : five moves with an added promotion
  const std::string line =
      "24\x94\xF2\x93\xAF\x8B\xCA"
      "23\x8B\xE0"
      "13\x8B\xCA\x93\xAF\x94\xF2/\r\n";
  MoveTranslator translator;
  StringConsole console;
  char text[1000];
  for (auto _ : state) {
    std::memcpy(text, line.c_str(), line.size() + 1);
    console.text.clear();
    translator.sideToMove = shogi::kAttacker;
    benchmark::DoNotOptimize(translator.Translate(text, console).data());
  }
  state.SetBytesProcessed(state.iterations() * static_cast<long>(line.size()));
}
BENCHMARK(BM_TranslateMoveText);

}  // namespace

BENCHMARK_MAIN();
