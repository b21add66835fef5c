// The problem file: header block, hand lines, board diagram and trailer block.
#pragma once

#include <string>
#include <string_view>

#include "common/console.h"
#include "output/file.h"
#include "problem/problem.h"

namespace ranzo {

// Appends the body of the problem file to out, with "\n" line ends.
void FormatProblemBody(const Problem& problem, std::string& out);

// The same body as it goes to disk, with CR LF line ends (what
// AppendFileText makes of FormatProblemBody's text), built in one pass.
void FormatProblemFile(const Problem& problem, std::string& out);

// Appends the hand line of problem.hands[side] ("後手の持駒：…" or "先手の持駒：…").
void WriteHandLine(std::string& out, const Problem& problem, int side);

// Appends text to out as a text stream writes it on the system the format
// comes from: every "\n" becomes CR LF, on every platform.
void AppendFileText(std::string& out, std::string_view text);

// Writes the problem file with its bytes (SafeFileWriter) and reports it on
// the console: 0 when every byte is on disk, -1 otherwise ("…が書けません。").
// shown: the name the console gives the file, when it is not path's bytes
// (a name converted for the file system).
int WriteProblemFile(const std::string& path, std::string_view bytes, Console& console);
int WriteProblemFile(SafeFileWriter& writer, const std::string& path, std::string_view bytes,
                     Console& console, std::string_view shown = {});

}  // namespace ranzo
