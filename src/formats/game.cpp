#include "formats/game.h"

#include <algorithm>
#include <optional>

#include "common/sjis.h"
#include "shogi/movegen.h"

namespace ranzo::formats {

void GameBuilder::Begin(const Problem& problem, const shogi::Position& start) {
  game_.problem = &problem;
  game_.start = start;
  game_.moves.clear();
  game_.stopMove = 0;
  game_.stopText.clear();
  game_.mate = false;
}

void GameBuilder::Add(const GameMove& move) { game_.moves.push_back(move); }

void GameBuilder::Stop(int moveNumber, std::string_view text) {
  game_.stopMove = moveNumber;
  game_.stopText.assign(text);
}

void GameBuilder::End(const shogi::Position& last) {
  game_.mate = !game_.moves.empty() && game_.stopMove == 0 && shogi::IsCheckmate(last);
}

namespace {

// Control bytes (line breaks, ESC, BEL, DEL, …) as spaces: a reader would
// take a line break for a line of its own, and a terminal the rest for
// commands. No byte of a two-byte Shift_JIS character is one.
void Blank(std::string& text) {
  for (char& c : text)
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) c = ' ';
}

// A fixed field as a header value: up to its NUL, padding spaces off, control
// bytes as spaces.
std::string Field(const char* text, std::size_t size) {
  std::string value(text, static_cast<std::size_t>(std::find(text, text + size, '\0') - text));
  Blank(value);
  while (!value.empty() && value.back() == ' ') value.pop_back();
  return value;
}

template <std::size_t N>
std::string Field(const char (&text)[N]) {
  return Field(text, N);
}

std::string_view Label(std::string_view withColon) { return withColon.substr(0, withColon.size() - 2); }

}  // namespace

std::vector<std::pair<std::string_view, std::string>> HeaderItems(const Problem& p) {
  std::vector<std::pair<std::string_view, std::string>> items;
  const auto add = [&](std::string_view label, std::string value) {
    if (!value.empty()) items.emplace_back(Label(label), std::move(value));
  };
  add(sjis::kNumberLabel, Field(p.numberText.data(), p.numberText.size()));
  add(sjis::kTitleLabel, Field(p.title));
  add(sjis::kAuthorLabel, Field(p.author));
  std::string magazine = Field(p.magazine);
  const std::string page = Field(p.page);
  if (!magazine.empty() && !page.empty()) magazine.append(" P").append(page);
  add(sjis::kMagazineLabel, std::move(magazine));
  // As the problem file has it: 1YYYMM is a year and a month, anything else stands as it is.
  std::string date;
  if (const std::optional<YearMonth> decoded = DecodedDate(p)) {
    AppendDecimal(date, decoded->year);
    date.append(sjis::kYear);
    AppendDecimal(date, decoded->month);
    date.append(sjis::kMonth);
  } else {
    date = Field(p.date);
  }
  add(sjis::kDateLabel, std::move(date));
  add(sjis::kSourceLabel, Field(p.source));
  std::string count;
  AppendDecimal(count, p.moveCount);
  add(sjis::kMoveCountLabel, std::move(count));
  add(sjis::kCompletenessLabel, std::string(CompletenessName(p.completeness)));
  static constexpr std::string_view kClass[] = {sjis::kClass1, sjis::kClass2, sjis::kClass3};
  if (p.classification >= '1' && p.classification <= '3')
    add(sjis::kClassificationLabel, std::string(kClass[p.classification - '1']));
  add(sjis::kRemarksLabel, Field(p.remarks));
  return items;
}

std::string StopComment(const Game& game) {
  std::string text;
  AppendDecimal(text, game.stopMove);
  std::string source = game.stopText;
  Blank(source);
  text.append(sjis::kCheckMoveNumber).append(" ").append(source).append(sjis::kFormatUnresolved);
  return text;
}

}  // namespace ranzo::formats
