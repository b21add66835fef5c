// A record (the first 330 bytes) and its solution lines (the rest, one move
// text a line at '\n'), put on the page of --html as the run puts them, the
// last line also as a verdict. Besides crashes it checks:
// - the page is UTF-8 throughout;
// - in the problem's article, every '<' opens one of the page's own elements,
//   every '&' begins one of the four references the escaping writes, and '"'
//   and '>' stand only inside a tag: no byte of a field or a move text makes
//   markup;
// - data-moves are legal moves played in turn from the record's position, and
//   the move list has one entry for each.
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

bool StartsWithAny(std::string_view text, std::initializer_list<std::string_view> words) {
  for (const std::string_view w : words)
    if (text.substr(0, w.size()) == w) return true;
  return false;
}

void CheckMarkup(std::string_view article) {
  bool inTag = false;
  for (std::size_t i = 0; i < article.size(); ++i) {
    const char c = article[i];
    const std::string_view rest = article.substr(i);
    if (inTag) {
      Check(c != '<');
      inTag = c != '>';
    } else if (c == '<') {
      std::string_view name = rest.substr(1);
      if (!name.empty() && name[0] == '/') name.remove_prefix(1);
      name = name.substr(0, name.find_first_of(" >"));
      bool known = false;
      for (const std::string_view tag :
           {"article", "h2", "a", "span", "div", "ul", "li", "p", "details", "summary", "ol"})
        known = known || name == tag;
      Check(known);
      inTag = true;
    } else {
      Check(c != '"' && c != '>');
      if (c == '&') Check(StartsWithAny(rest, {"&amp;", "&lt;", "&gt;", "&quot;"}));
    }
  }
  Check(!inTag);
}

// The value of attribute name="…" in the article's opening tag.
std::string_view Attribute(std::string_view article, std::string_view name) {
  const std::size_t at = article.find(std::string(" ") + std::string(name) + "=\"");
  Check(at != std::string_view::npos && at < article.find('>'));
  const std::size_t from = at + name.size() + 3;
  return article.substr(from, article.find('"', from) - from);
}

std::size_t Count(std::string_view text, std::string_view word) {
  std::size_t n = 0;
  for (std::size_t at = text.find(word); at != std::string_view::npos; at = text.find(word, at + 1)) ++n;
  return n;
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
  Replay replay;
  replay.Begin(problem);
  page.BeginProblem(problem, 1, (record[record.size() - 1] & 1) != 0 || !lines.empty());
  for (const std::string& line : lines) {
    replay.PlayLine(line);
    page.AddLine(line, replay);
  }
  if (!lines.empty()) page.AddVerdict("<&\"", lines.back(), (record[record.size() - 1] & 2) != 0);
  page.EndProblem();
  const std::string& all = page.Finish();
  Check(IsUtf8(all));

  const std::size_t from = all.find("<article ");
  const std::size_t to = all.find("</article>");
  Check(from != std::string::npos && to != std::string::npos &&
        all.find("<article ", from + 1) == std::string::npos);
  const std::string_view article = std::string_view(all).substr(from, to + 10 - from);
  CheckMarkup(article);

  shogi::Position pos;
  SetUpPosition(problem, pos);
  std::string_view moves = Attribute(article, "data-moves");
  std::size_t played = 0;
  while (!moves.empty()) {
    const std::size_t end = std::min(moves.find(' '), moves.size());
    shogi::Move m;
    Check(shogi::ParseUsiMove(pos, moves.substr(0, end), m) && shogi::IsLegal(pos, m));
    pos.Play(m);
    ++played;
    moves.remove_prefix(std::min(end + 1, moves.size()));
  }
  const std::size_t list = article.find("<ol class=\"m\">");
  const std::size_t listEnd = article.find("</ol>");
  Check(played == 0 ? list == std::string_view::npos || listEnd == list + 14
                    : Count(article.substr(list, listEnd - list), "<li>") == played);
  return 0;
}
