// Calls of the data-file functions with test-side values.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "datafiles/binary_files.h"
#include "datafiles/text_writers.h"
#include "datafiles/wave_files.h"
#include "tests/support/plugin_test.h"

// Wraps each data-file entry point so a test can pass plain paths, numbers and texts. A wrapper
// builds the name and scalars as locals, hands their addresses to the function and returns its
// status code unchanged. Read results land in the caller's array, while the writers' result scalar
// is dropped, so tests judge a write by its code and the file left behind.
inline HostString fileName(const std::string& path) { return {path.c_str()}; }

// The codes of a text as str2vec makes them: one real column; the empty
// text, which no host array can hold, as the single code 0.
inline HostArray codeVector(std::string_view text)
{
    std::vector<double> codes;
    // Through unsigned char, so byte 0xE9 becomes 233 and not -23 where char is signed.
    for (char c : text)
        codes.push_back(static_cast<unsigned char>(c));
    if (codes.empty())
        codes.push_back(0);
    return HostArray::column(codes);
}

// Sizes and type are doubles, as a worksheet passes them, so a test can also send a type out of
// range, such as 10.
inline uint32_t readBin(HostArray& result, const std::string& path, ComplexScalar s, double r, double c,
                        double type)
{
    const HostString fn = fileName(path);
    const ComplexScalar rows = scalar(r), cols = scalar(c), datatype = scalar(type);
    return ReadBin(result.get(), &fn, &s, &rows, &cols, &datatype);
}

// Mode a is 0 to overwrite and 1 to append.
inline uint32_t writeBin(const std::string& path, double a, const HostArray& x, double type)
{
    const HostString fn = fileName(path);
    const ComplexScalar mode = scalar(a), datatype = scalar(type);
    ComplexScalar result = scalar(-7, -7);
    return WriteBin(&result, &fn, &mode, x.get(), &datatype);
}

inline uint32_t fileLen(const std::string& path, double& length)
{
    const HostString fn = fileName(path);
    // Preset to -1, which no real length equals; length is assigned even when the call fails.
    ComplexScalar result = scalar(-1);
    const uint32_t code = FileLen(&result, &fn);
    length = result.real;
    return code;
}

inline uint32_t readWavHdr(HostArray& result, const std::string& path)
{
    const HostString fn = fileName(path);
    return ReadWavHdr(result.get(), &fn);
}

// hdr is the column readWavHdr filled, or one made by hand to force a given format.
inline uint32_t readWavDat(HostArray& result, const std::string& path, const HostArray& hdr)
{
    const HostString fn = fileName(path);
    return ReadWavDat(result.get(), &fn, hdr.get());
}

inline uint32_t writeWav(const std::string& path, const ComplexArray* data, double rate, double type)
{
    const HostString fn = fileName(path);
    const ComplexScalar r = scalar(rate), datatype = scalar(type);
    ComplexScalar result = scalar(-7, -7);
    return WriteWav(&result, &fn, data, &r, &datatype);
}

inline uint32_t writeStr(const std::string& path, double a, const HostArray& s)
{
    const HostString fn = fileName(path);
    const ComplexScalar mode = scalar(a);
    ComplexScalar result = scalar(-7, -7);
    return WriteStr(&result, &fn, &mode, s.get());
}

// cols is the number of values per line: 1, 2, 3 with cols 2 gives two lines, the second holding
// only the 3.
inline uint32_t writeFor(const std::string& path, double a, const HostArray& x, std::string_view format,
                         double cols)
{
    const HostString fn = fileName(path);
    const ComplexScalar mode = scalar(a), perLine = scalar(cols);
    const HostArray codes = codeVector(format);
    ComplexScalar result = scalar(-7, -7);
    return WriteFor(&result, &fn, &mode, x.get(), codes.get(), &perLine);
}

// formats holds one format per column, split at spaces that are not written: "%g %g" on the row 1,
// 2 gives 12.
inline uint32_t writeForM(const std::string& path, double a, const HostArray& x, std::string_view formats)
{
    const HostString fn = fileName(path);
    const ComplexScalar mode = scalar(a);
    const HostArray codes = codeVector(formats);
    ComplexScalar result = scalar(-7, -7);
    return WriteForM(&result, &fn, &mode, x.get(), codes.get());
}

// Matrix elements row by row.
inline std::vector<double> rowMajor(const HostArray& a, bool imaginary = false)
{
    // Storage is by column, so the row loop is outside: rows {1, 2} and {3, 4} give 1, 2, 3, 4.
    std::vector<double> values;
    for (int32_t r = 0; r < a.rows(); ++r)
        for (int32_t c = 0; c < a.cols(); ++c)
            values.push_back(imaginary ? a.imag(c)[r] : a.real(c)[r]);
    return values;
}
