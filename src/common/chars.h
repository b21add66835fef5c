// Shift_JIS text as bytes: where characters begin and end. Nothing is decoded.
#pragma once

#include <cstddef>
#include <string_view>

#include "common/sjis.h"

namespace ranzo {

// A byte that begins a two-byte Shift_JIS character.
inline bool IsLeadByte(unsigned char c) { return (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC); }

// The length of the character at text[i]: 2 for a lead byte with a byte
// behind it, 1 otherwise (a lone lead byte at the end counts as one).
inline std::size_t CharLength(std::string_view text, std::size_t i = 0) {
  return IsLeadByte(static_cast<unsigned char>(text[i])) && i + 1 < text.size() ? 2 : 1;
}

inline bool StartsWith(std::string_view text, std::string_view word) {
  return text.substr(0, word.size()) == word;
}

// Whether text holds word at i.
inline bool At(std::string_view text, std::size_t i, std::string_view word) {
  return i <= text.size() && StartsWith(text.substr(i), word);
}

}  // namespace ranzo
