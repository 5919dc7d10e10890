// Numbers in files and logs are read and written in one form, the C
// locale's (1.5, never 1,5), whatever locale the host or a program around
// it has set: a German Windows, a Python program that called
// locale.setlocale. So every user call runs in the C locale, as it runs in
// the library's floating-point environment, and the caller's locale comes
// back on return. errno is left as the call left it.
#pragma once

#include <cerrno>

#if defined(_WIN32)

#include <clocale>
#include <cstring>

// msvcrt.dll has no locale of a thread's own, and the static run time's
// printf and strtod take their decimal point from its locale: the process's
// numeric locale is "C" while a call runs, and only when it is something
// else. Other threads of the host's process see "C" meanwhile.
class LibraryLocale {
public:
    LibraryLocale() noexcept
    {
        const int reason = errno;
        const char* current = std::setlocale(LC_NUMERIC, nullptr);
        if (current != nullptr && std::strcmp(current, "C") != 0 && std::strlen(current) < sizeof saved_) {
            std::strcpy(saved_, current);
            switched_ = std::setlocale(LC_NUMERIC, "C") != nullptr;
        }
        errno = reason;
    }
    ~LibraryLocale()
    {
        const int reason = errno;
        if (switched_)
            std::setlocale(LC_NUMERIC, saved_);
        errno = reason;
    }
    LibraryLocale(const LibraryLocale&) = delete;
    LibraryLocale& operator=(const LibraryLocale&) = delete;

private:
    char saved_[256] = {};
    bool switched_ = false;
};

#else

#include <locale.h>

// The calling thread alone uses the C locale meanwhile (POSIX uselocale);
// the process's locale and other threads are untouched. The C locale
// object is the C library's own, made once and never freed.
class LibraryLocale {
public:
    LibraryLocale() noexcept
    {
        const int reason = errno;
        static const locale_t c = ::newlocale(LC_ALL_MASK, "C", locale_t{});
        previous_ = c != locale_t{} ? ::uselocale(c) : locale_t{};
        errno = reason;
    }
    ~LibraryLocale()
    {
        const int reason = errno;
        if (previous_ != locale_t{})
            ::uselocale(previous_);
        errno = reason;
    }
    LibraryLocale(const LibraryLocale&) = delete;
    LibraryLocale& operator=(const LibraryLocale&) = delete;

private:
    locale_t previous_ = locale_t{};
};

#endif
