// Any move text up to the line buffer's size, with both values of the
// side-to-move flag. Checks the size bound of the translation, that the move
// text is only ever cut (never changed otherwise), and that nothing but the
// flag carries from one call to the next.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "property.h"
#include "solution/translator.h"

using namespace ranzo;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::size_t n = std::min(size, kMaxMoveText);
  const std::string original(reinterpret_cast<const char*>(data), n);
  const std::size_t length = ::strnlen(original.c_str(), n);

  static MoveTranslator translator;  // reused, as the run reuses it
  for (int flag = 0; flag <= 1; ++flag) {
    std::string first;
    for (int round = 0; round < 2; ++round) {
      std::string copy(original);  // NUL-terminated, as the reader hands it over
      char* text = copy.data();
      translator.sideToMove = flag == 1 ? shogi::kAttacker : shogi::kDefender;
      StringConsole console;
      const std::string_view out = translator.Translate(text, console);
      Check(out.size() <= 2 * length + length / 20 + 4 && out.size() < kTranslatedCapacity);
      Check(out.data()[out.size()] == 0);
      Check(translator.sideToMove == shogi::kDefender || translator.sideToMove == shogi::kAttacker);
      const std::size_t after = std::strlen(text);
      Check(after <= length && std::memcmp(text, original.data(), after) == 0);
      if (round == 0)
        first.assign(out);
      else
        Check(first == out);
    }
  }
  return 0;
}
