#include "CNumber.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#if defined(__GLIBC__)
#include <locale.h>
#endif

namespace engine {
namespace {

bool startsLikeANumber(const char* p, const char* end) {
    if (p < end && *p == '-') ++p;
    if (p == end) return false;
    if (*p == '0' && p + 1 < end && (p[1] == 'x' || p[1] == 'X')) return false;
    const char c = *p;
    return (c >= '0' && c <= '9') || c == '.' || c == 'i' || c == 'I' || c == 'n' || c == 'N';
}

#if defined(__GLIBC__)
// The desktop's C library follows setlocale(); a locale with a decimal comma
// must not change what a level file says.
locale_t cLocale() {
    static const locale_t c = newlocale(LC_ALL_MASK, "C", locale_t(0));
    return c;
}
#endif

double cStrto(const char* s, char** stop, double*) {
#if defined(__GLIBC__)
    if (locale_t c = cLocale()) return strtod_l(s, stop, c);
#endif
    // Bionic's strtod always reads the C spelling.
    return std::strtod(s, stop);
}

float cStrto(const char* s, char** stop, float*) {
#if defined(__GLIBC__)
    if (locale_t c = cLocale()) return strtof_l(s, stop, c);
#endif
    return std::strtof(s, stop);
}

template <class T>
bool parseC(const char* begin, const char* end, T& out) {
    if (!begin || end < begin || !startsLikeANumber(begin, end)) return false;
    const size_t n = static_cast<size_t>(end - begin);
    // strto* want a terminated string; numbers in data files are short.
    char small[64];
    std::string large;
    char* text = small;
    if (n < sizeof small) {
        std::memcpy(small, begin, n);
        small[n] = '\0';
    } else {
        large.assign(begin, n);
        text = &large[0];
    }
    char* stop = nullptr;
    errno = 0;
    const T v = cStrto(text, &stop, static_cast<T*>(nullptr));
    if (stop != text + n) return false;
    if (errno == ERANGE && (std::isinf(v) || v == T(0))) return false;
    out = v;
    return true;
}

}  // namespace

bool parseCDouble(const char* begin, const char* end, double& out) { return parseC(begin, end, out); }
bool parseCFloat(const char* begin, const char* end, float& out) { return parseC(begin, end, out); }

}  // namespace engine
