// A record (the first 330 bytes) and its solution lines (the rest, one move
// text a line at '\n'), put on the page of --html as the run puts them, the
// last line also as a verdict. Besides crashes it checks:
// - the page is UTF-8 throughout;
// - the problems' data is one JSON array with one problem in it, and no byte
//   of a field or a move text shows in it as '<', '>', '&' or a control byte:
//   nothing can end the data or make markup;
// - the resolved moves (USI and KI2 text in turn) are legal moves played in
//   turn from the record's position.
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "html/page.h"
#include "problem/problem.h"
#include "property.h"
#include "shogi/movegen.h"
#include "shogi/usi.h"
#include "solution/replay.h"
#include "solution/setup.h"

using namespace ranzo;

namespace {

// "1 " in front and "\r\n" behind keep a line within the reader's 999 bytes.
constexpr std::size_t kMaxLineText = 995;

bool IsUtf8(std::string_view text) {
  for (std::size_t i = 0; i < text.size();) {
    const auto c = static_cast<unsigned char>(text[i]);
    const std::size_t n = c < 0x80             ? 1
                          : (c & 0xE0) == 0xC0 ? 2
                          : (c & 0xF0) == 0xE0 ? 3
                          : (c & 0xF8) == 0xF0 ? 4
                                               : 0;
    if (n == 0 || (n == 2 && c < 0xC2) || i + n > text.size()) return false;
    for (std::size_t k = 1; k < n; ++k)
      if ((static_cast<unsigned char>(text[i + k]) & 0xC0) != 0x80) return false;
    i += n;
  }
  return true;
}

// A JSON value as the page writes it: arrays, strings, numbers.
struct Json {
  std::vector<Json> items;  // an array's
  std::string text;         // a string's (escapes undone, \uXXXX kept as is) or a number's
  bool array = false;
};

void SkipSpace(std::string_view& in) {
  while (!in.empty() && (in[0] == ' ' || in[0] == '\n')) in.remove_prefix(1);
}

Json ReadJson(std::string_view& in) {
  SkipSpace(in);
  Check(!in.empty());
  Json v;
  if (in[0] == '[') {
    v.array = true;
    in.remove_prefix(1);
    SkipSpace(in);
    if (!in.empty() && in[0] == ']') return in.remove_prefix(1), v;
    for (;;) {
      v.items.push_back(ReadJson(in));
      SkipSpace(in);
      Check(!in.empty() && (in[0] == ',' || in[0] == ']'));
      const bool end = in[0] == ']';
      in.remove_prefix(1);
      if (end) return v;
    }
  }
  if (in[0] == '"') {
    in.remove_prefix(1);
    for (;;) {
      Check(!in.empty());
      const char c = in[0];
      in.remove_prefix(1);
      if (c == '"') return v;
      Check(static_cast<unsigned char>(c) >= 0x20 && c != 0x7F && c != '<' && c != '>' && c != '&');
      if (c != '\\') {
        v.text.push_back(c);
        continue;
      }
      Check(!in.empty());
      const char e = in[0];
      in.remove_prefix(1);
      Check(e == '"' || e == '\\' || e == 'u');
      if (e == 'u') {
        Check(in.size() >= 4);
        v.text.append("\\u").append(in.substr(0, 4));
        in.remove_prefix(4);
      } else {
        v.text.push_back(e);
      }
    }
  }
  std::size_t n = in[0] == '-' ? 1 : 0;
  while (n < in.size() && in[n] >= '0' && in[n] <= '9') ++n;
  Check(n > (in[0] == '-' ? 1U : 0U));
  v.text = std::string(in.substr(0, n));
  in.remove_prefix(n);
  return v;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  ProblemRecord record;
  record.fill(' ');
  std::memcpy(record.data(), data, std::min(size, record.size()));
  static Problem problem;
  StringConsole console;
  DecodeProblemRecord(record, "fuzz", 1, problem, console);

  std::vector<std::string> lines;
  if (size > record.size()) {
    std::string_view rest(reinterpret_cast<const char*>(data) + record.size(), size - record.size());
    for (;;) {
      const std::size_t end = rest.find('\n');
      lines.emplace_back(rest.substr(0, std::min(end, kMaxLineText)));
      if (end == std::string_view::npos) break;
      rest.remove_prefix(end + 1);
    }
  }
  // The problem name's bytes come from the record too: any prefix.
  html::Page page(problem.title);
  Replay replay({.ki2 = true});
  replay.Begin(problem);
  page.BeginProblem(problem, replay, 1, (record[record.size() - 1] & 1) != 0 || !lines.empty());
  for (const std::string& line : lines) {
    replay.PlayLine(line);
    page.AddLine(line, replay);
  }
  if (!lines.empty()) page.AddVerdict("<&\"", lines.back(), (record[record.size() - 1] & 2) != 0);
  page.EndProblem();
  page.Finish();
  const std::string& all = page.Held();
  Check(IsUtf8(all));

  constexpr std::string_view kData = "<script id=\"data\" type=\"application/json\">";
  const std::size_t from = all.find(kData);
  Check(from != std::string::npos);
  std::string_view json = std::string_view(all).substr(from + kData.size());
  const Json problems = ReadJson(json);
  Check(json.substr(0, 9) == "</script>");
  Check(problems.array && problems.items.size() == 1 && problems.items[0].array);
  const Json& fields = problems.items[0];
  Check(fields.items.size() > 14 && !fields.items[14].array);

  shogi::Position pos;
  SetUpPosition(problem, pos);
  // The resolved moves: a USI move and its KI2 text in turn.
  std::string_view moves = fields.items[14].text;
  for (bool usi = true; !moves.empty(); usi = !usi) {
    const std::size_t end = std::min(moves.find(' '), moves.size());
    if (usi) {
      shogi::Move m;
      Check(shogi::ParseUsiMove(pos, moves.substr(0, end), m) && shogi::IsLegal(pos, m));
      pos.Play(m);
    }
    moves.remove_prefix(std::min(end + 1, moves.size()));
  }
  return 0;
}
