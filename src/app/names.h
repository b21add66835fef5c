// The two names taken from the first argument.
#pragma once

#include <string>
#include <string_view>

namespace ranzo {

// The first argument less everything from the first dot of its last part
// (behind the last backslash byte) on: "C:\kifu\shogidata.dia" -> "C:\kifu\shogidata".
std::string DeriveDatabaseName(std::string_view firstArgument);

// The first argument less everything from its last dot on, then cut to five
// bytes behind its last backslash (read as Shift_JIS), or to five bytes when it
// has none: "tsumeshogi.dia" -> "tsume", "C:\kifu\shogidata.dia" -> "C:\kifu\shogi".
// A cut that would split a two-byte character ends before that character.
std::string DeriveOutputBaseName(std::string_view firstArgument);

}  // namespace ranzo
