// Shift_JIS (code page 932) to UTF-8, for output that is read as UTF-8 (the
// page of --html, --encoding=utf-8, JKF). Without those options the problem
// files and the console stay Shift_JIS bytes.
#pragma once

#include <string>
#include <string_view>

namespace ranzo {

// Holds the system's converter (iconv; MultiByteToWideChar on Windows), so
// that it is opened once for many texts. Not for concurrent use.
class SjisToUtf8 {
 public:
  SjisToUtf8();
  ~SjisToUtf8();
  SjisToUtf8(const SjisToUtf8&) = delete;
  SjisToUtf8& operator=(const SjisToUtf8&) = delete;

  // Appends text as UTF-8: a byte that begins no character of code page
  // 932 (a lone lead byte, an undefined pair's first byte) becomes U+FFFD
  // and the next byte is read afresh, as browsers decode.
  void Append(std::string& out, std::string_view text);

 private:
  void* converter_;  // iconv_t; unused on Windows
};

// A text typed in UTF-8 as the same characters in Shift_JIS: false (and sjis
// untouched) when it is no valid UTF-8, holds a character that code page 932
// lacks, or would not come back the same bytes (so that a name converted back
// is the name typed). Always false on Windows, whose arguments are Shift_JIS.
bool ShiftJisFromUtf8(std::string_view utf8, std::string& sjis);

// One text, with a converter of its own.
std::string Utf8FromSjis(std::string_view text);

// The same, and whether a byte was replaced (*hadInvalid, when given): no
// character of code page 932 is U+FFFD itself.
std::string ShiftJisToUtf8(std::string_view text, bool* hadInvalid);

}  // namespace ranzo
