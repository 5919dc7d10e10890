// The elementary functions on the same 200000 arguments each (half of them
// any bit pattern, half between -20 and 20), one hash of the result bits per
// function: a plain program, so that the Windows builds run it too and the
// Windows leg holds their lines against Linux's.
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "elementary/elementary.h"

namespace {

uint64_t state = 88172645463325252ull;

uint64_t next()
{
    state ^= state << 13;
    state ^= state >> 7;
    state ^= state << 17;
    return state;
}

double anyBits()
{
    const uint64_t b = next();
    double d;
    std::memcpy(&d, &b, sizeof d);
    return d;
}

double moderate() { return static_cast<double>(next() >> 11) * 0x1p-53 * 40 - 20; }

} // namespace

int main()
{
    using Unary = double (*)(double);
    const Unary unary[] = {elementary::exp,  elementary::exp10, elementary::log,  elementary::log10, elementary::sin,
                           elementary::cos,  elementary::tan,   elementary::atan, elementary::sinh,  elementary::cosh};
    const char* const names[] = {"exp", "exp10", "log",  "log10", "sin",   "cos",
                                 "tan", "atan",  "sinh", "cosh",  "atan2", "hypot"};
    for (int k = 0; k < 12; ++k) {
        uint64_t hash = 1469598103934665603ull; // FNV-1a over the results' bits
        for (int i = 0; i < 200000; ++i) {
            const double x = (i & 1) ? anyBits() : moderate(), y = (i & 2) ? anyBits() : moderate();
            const double r = k < 10 ? unary[k](x) : k == 10 ? elementary::atan2(y, x) : elementary::hypot(x, y);
            uint64_t bits;
            std::memcpy(&bits, &r, sizeof bits);
            if (r != r)
                bits = 0x7ff8000000000000ull; // NaNs alike
            hash = (hash ^ bits) * 1099511628211ull;
        }
        std::printf("%s %016llx\n", names[k], static_cast<unsigned long long>(hash));
    }
    return 0;
}
