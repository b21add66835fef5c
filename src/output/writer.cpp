#include "output/writer.h"

#include <cstdio>
#include <cstring>
#include <optional>

#include "common/sjis.h"
#include "output/file.h"

namespace ranzo {

namespace {

// The body as it is built: with "\n" line ends, or with CR LF as it goes to
// disk, where a "\n" inside a field's bytes becomes CR LF too, as a text
// stream writes it.
class Text {
 public:
  Text(std::string& s, bool crlf) : s_(s), crlf_(crlf) {}
  Text& append(std::string_view v) {
    if (crlf_ && v.find('\n') != std::string_view::npos) {
      AppendFileText(s_, v);
    } else {
      s_.append(v);
    }
    return *this;
  }
  void push_back(char c) {
    if (c == '\n' && crlf_) {
      s_.append("\r\n");
    } else {
      s_.push_back(c);
    }
  }
  std::string& str() { return s_; }

 private:
  std::string& s_;
  bool crlf_;
};

void Line(Text& out, std::string_view label, std::string_view value) {
  out.append(label).append(value).push_back('\n');
}

// The header's lines and the trailer's share their texts; the trailer's begin with "*".
void TitleLine(Text& out, const Problem& p, std::string_view star) {
  if (p.title[0] != ' ') out.append(star), Line(out, sjis::kTitleLabel, p.title);
}

void MagazineLine(Text& out, const Problem& p, std::string_view star) {
  if (p.magazine[0] == 0) return;
  out.append(star).append(sjis::kMagazineLabel).append(p.magazine);
  if (p.page[0] != 0) out.append(" P").append(p.page);
  out.push_back('\n');
}

void DateLine(Text& out, const Problem& p, std::string_view star) {
  const char* d = p.date;
  if (d[0] == ' ') return;
  out.append(star).append(sjis::kDateLabel);
  if (const std::optional<YearMonth> date = DecodedDate(p)) {
    AppendDecimal(out.str(), date->year);
    out.append(sjis::kYear);
    AppendDecimal(out.str(), date->month);
    out.append(sjis::kMonth);
  } else {
    out.append(d);
  }
  out.push_back('\n');
}

void SourceLine(Text& out, const Problem& p, std::string_view star) {
  if (p.source[0] != 0) out.append(star), Line(out, sjis::kSourceLabel, p.source);
}

void CompletenessLine(Text& out, const Problem& p, std::string_view star) {
  const std::string_view name = CompletenessName(p.completeness);
  if (!name.empty()) out.append(star), Line(out, sjis::kCompletenessLabel, name);
}

void ClassificationLine(Text& out, const Problem& p, std::string_view star) {
  static constexpr std::string_view kNames[] = {sjis::kClass1, sjis::kClass2, sjis::kClass3};
  if (p.classification >= '1' && p.classification <= '3')
    out.append(star), Line(out, sjis::kClassificationLabel, kNames[p.classification - '1']);
}

void RemarksLine(Text& out, const Problem& p, std::string_view star) {
  if (p.remarks[0] != 0) out.append(star), Line(out, sjis::kRemarksLabel, p.remarks);
}

// A hand count: 1 nothing, 2..19 in kanji (十 for the tens). A damaged record
// can give counts outside that range; they are written in ASCII decimal with
// their sign, so that the line stays one item per kind and the fault shows.
void AppendCount(Text& out, int count) {
  if (count == 1) return;
  if (count >= 2 && count <= 9) {
    out.append(sjis::kKanjiNumerals[count]);
  } else if (count >= 10 && count <= 19) {
    out.append(sjis::kKanjiNumerals[10]);
    if (count > 10) out.append(sjis::kKanjiNumerals[count - 10]);
  } else {
    AppendDecimal(out.str(), count);
  }
}

// A row is 1 + 27 + 1 + 2 bytes, built whole before it is appended.
void BoardRow(Text& out, const record::Board& board, int rank) {
  char row[32];
  char* w = row;
  *w++ = '|';
  for (int file = 9; file >= 1; --file) {
    const int cell = board[file][rank];
    const std::string_view square =
        cell == 0 ? sjis::kEmptySquare.substr(1) : sjis::kPieceNames[cell & kPieceMask];
    *w++ = cell == 0 || (cell & kAttackerFlag) ? ' ' : 'v';
    *w++ = square[0];
    *w++ = square[1];
  }
  *w++ = '|';
  *w++ = sjis::kKanjiNumerals[rank][0];
  *w++ = sjis::kKanjiNumerals[rank][1];
  out.append(std::string_view(row, static_cast<std::size_t>(w - row))).push_back('\n');
}

void HandLine(Text& out, const Problem& problem, int side) {
  const record::Hand& hand = problem.hands[side];
  out.append(side == kDefender ? sjis::kDefenderHandLabel : sjis::kAttackerHandLabel);
  if (hand[0] == 0) {
    out.append(sjis::kNone).push_back('\n');
    return;
  }
  for (int kind = kRook; kind >= kPawn; --kind) {
    if (hand[kind] == 0) continue;
    out.append(sjis::kPieceNames[kind]);
    AppendCount(out, hand[kind]);
    out.append(sjis::kWideSpace);
  }
  out.push_back('\n');
}

void Body(const Problem& p, Text& out) {
  static constexpr std::string_view kFrame = "+---------------------------+\n";
  Line(out, sjis::kNumberLabel, p.numberText);
  TitleLine(out, p, "");
  Line(out, sjis::kAuthorLabel, p.author);
  MagazineLine(out, p, "");
  DateLine(out, p, "");
  SourceLine(out, p, "");
  out.append(sjis::kMoveCountLabel);
  AppendDecimal(out.str(), p.moveCount);
  out.push_back('\n');
  CompletenessLine(out, p, "");
  ClassificationLine(out, p, "");
  RemarksLine(out, p, "");

  HandLine(out, p, kDefender);
  out.append(sjis::kColumnHeader).append(kFrame);
  for (int rank = 1; rank <= 9; ++rank) BoardRow(out, p.board, rank);
  out.append(kFrame);
  HandLine(out, p, kAttacker);

  out.push_back('*');
  Line(out, sjis::kAuthorLabel, p.author);
  if (p.moveCount >= 1) {
    out.push_back('*');
    AppendDecimal(out.str(), p.moveCount);
    out.append(sjis::kMateSuffix).push_back('\n');
  }
  TitleLine(out, p, "*");
  MagazineLine(out, p, "*");
  DateLine(out, p, "*");
  SourceLine(out, p, "*");
  CompletenessLine(out, p, "*");
  ClassificationLine(out, p, "*");
  RemarksLine(out, p, "*");
}

}  // namespace

void WriteHandLine(std::string& out, const Problem& problem, int side) {
  Text text(out, false);
  HandLine(text, problem, side);
}

void FormatProblemBody(const Problem& problem, std::string& out) {
  Text text(out, false);
  Body(problem, text);
}

void FormatProblemFile(const Problem& problem, std::string& out) {
  Text text(out, true);
  Body(problem, text);
}

void AppendFileText(std::string& out, std::string_view text) {
  for (std::size_t lf; (lf = text.find('\n')) != std::string_view::npos; text.remove_prefix(lf + 1))
    out.append(text.substr(0, lf)).append("\r\n");
  out.append(text);
}

int WriteProblemFile(SafeFileWriter& writer, const std::string& path, std::string_view bytes,
                     Console& console, std::string_view shown) {
  const std::string_view name = shown.empty() ? std::string_view(path) : shown;
  if (!writer.Write(path, bytes)) {
    console.Put(name).Put(sjis::kCannotWrite);
    return -1;
  }
  console.Put(name).Put(sjis::kWritten);
  return 0;
}

int WriteProblemFile(const std::string& path, std::string_view bytes, Console& console) {
  SafeFileWriter writer;
  return WriteProblemFile(writer, path, bytes, console);
}

}  // namespace ranzo
