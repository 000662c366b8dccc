#pragma once
// Decimal numbers as the game's data files spell them, read the same on every
// C++ library: libc++ before LLVM 20 (every NDK so far) has no floating-point
// std::from_chars, so reals go through the C library's strtod in the C locale.

#include <cstddef>

namespace engine {

// Reads the whole of [begin, end) as one real number: an optional '-', decimal
// digits with an optional point and exponent, or inf/infinity/nan. Leading
// spaces, a '+', hexadecimal and anything left over are refused, as are
// numbers too large for a double and nonzero numbers that round to zero.
// On failure `out` is left as it was.
bool parseCDouble(const char* begin, const char* end, double& out);
// The same for a float, rounded once from the text (not through a double).
bool parseCFloat(const char* begin, const char* end, float& out);

}  // namespace engine
