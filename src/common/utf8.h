// Shift_JIS (code page 932) text as UTF-8, for the --encoding=utf-8 output and
// the formats that are UTF-8 by definition (JKF).
#pragma once

#include <string>
#include <string_view>

namespace ranzo {

// Every character of code page 932 as its Unicode character; a byte that
// starts no character, or a lead byte without its trail byte, becomes U+FFFD
// and sets *hadInvalid (when given). ASCII stays as it is, 0x5C included.
std::string ShiftJisToUtf8(std::string_view text, bool* hadInvalid);

}  // namespace ranzo
