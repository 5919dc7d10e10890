// The host owns the floating-point environment, and hosts differ: one built
// with another compiler may run the x87 unit at 53-bit precision, unmask
// exceptions or flush denormals to zero. Results must not depend on it, so
// every user call runs in the library's own environment: round to nearest,
// every exception masked, no flush-to-zero or denormals-are-zero, x87 at
// 64-bit precision (the windows' extended-precision steps need it). The
// caller's environment, its sticky flags included, comes back on return.
#pragma once

#include <cstdint>

#if defined(__GNUC__) && (defined(__i386__) || defined(__x86_64__))

class LibraryFloatingPoint {
public:
    LibraryFloatingPoint() noexcept
    {
        // fnstenv keeps control, status and tag words; the x87 stack is
        // empty at a call, so loading them back later is exact.
        __asm__ volatile("fnstenv %0" : "=m"(x87_) : : "memory");
        __asm__ volatile("stmxcsr %0" : "=m"(mxcsr_) : : "memory");
        const uint16_t control = libraryX87Control;
        const uint32_t sse = librarySseControl;
        __asm__ volatile("fnclex\n\tfldcw %0" : : "m"(control) : "memory");
        __asm__ volatile("ldmxcsr %0" : : "m"(sse) : "memory");
    }
    ~LibraryFloatingPoint()
    {
        __asm__ volatile("fldenv %0" : : "m"(x87_) : "memory");
        __asm__ volatile("ldmxcsr %0" : : "m"(mxcsr_) : "memory");
    }
    LibraryFloatingPoint(const LibraryFloatingPoint&) = delete;
    LibraryFloatingPoint& operator=(const LibraryFloatingPoint&) = delete;

    // Every exception masked, 64-bit precision, round to nearest.
    static constexpr uint16_t libraryX87Control = 0x037f;
    // Every exception masked, round to nearest, no FTZ or DAZ, no flags.
    static constexpr uint32_t librarySseControl = 0x1f80;

private:
    struct {
        uint8_t bytes[28]; // the 32-bit protected-mode layout, also on x86-64
    } x87_;
    uint32_t mxcsr_;
};

#else

#include <cfenv>

// Elsewhere the C default environment is the library's.
class LibraryFloatingPoint {
public:
    LibraryFloatingPoint() noexcept
    {
        std::fegetenv(&saved_);
        std::fesetenv(FE_DFL_ENV);
    }
    ~LibraryFloatingPoint() { std::fesetenv(&saved_); }
    LibraryFloatingPoint(const LibraryFloatingPoint&) = delete;
    LibraryFloatingPoint& operator=(const LibraryFloatingPoint&) = delete;

private:
    std::fenv_t saved_;
};

#endif
