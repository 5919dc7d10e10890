// The mathematical functions whose implementation would differ from one
// Windows machine to the next. mingw's run time takes tan, sinh, cosh and
// hypot from the system's msvcrt.dll, which Windows versions (and Wine)
// implement differently; the static run time's extended-precision versions,
// rounded once to double, give the same bits on every machine. Elsewhere
// these are the C library's own.
#pragma once

#include <cmath>

namespace platform {

#if defined(__MINGW32__)
inline double tan(double x) { return static_cast<double>(::tanl(x)); }
inline double sinh(double x) { return static_cast<double>(::sinhl(x)); }
inline double cosh(double x) { return static_cast<double>(::coshl(x)); }
inline double hypot(double x, double y) { return static_cast<double>(::hypotl(x, y)); }
#else
using std::cosh;
using std::hypot;
using std::sinh;
using std::tan;
#endif

} // namespace platform
