// The two names taken from the first argument.
#pragma once

#include <string>
#include <string_view>

namespace ranzo {

// The first argument less everything from the first dot of its last part
// (behind its last backslash byte or slash) on: "C:\kifu\shogidata.dia" ->
// "C:\kifu\shogidata", "/srv/kifu.old/db/tsume.dia" -> "/srv/kifu.old/db/tsume".
std::string DeriveDatabaseName(std::string_view firstArgument);

// The first argument less everything from its last dot on, then cut to five
// bytes behind its last backslash (read as Shift_JIS) or slash, or to five bytes
// when it has none: "tsumeshogi.dia" -> "tsume", "C:\kifu\shogidata.dia" ->
// "C:\kifu\shogi", "sub/deeper/tsumeshogi.dia" -> "sub/deeper/tsume". In a name
// with a slash only a dot of the last part is taken for the extension; without
// one the last dot of the whole text is, as ever ("old.set\shogi" -> "old").
// A cut that would split a two-byte character ends before that character.
std::string DeriveOutputBaseName(std::string_view firstArgument);

}  // namespace ranzo
