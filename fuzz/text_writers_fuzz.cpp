// libFuzzer entry: the text writers through their registered entries with
// random formats, texts and matrices. A format passes exactly when it holds
// at most one floating conversion (flags, width and precision up to
// 999999999, an optional l) besides literal text and %%, as a regular
// expression written here says;
// a refused format leaves the file as it was; an accepted one writes exactly
// what printf makes of each value, line by line as documented, a NaN
// shown without its sign.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <regex>
#include <string>
#include <vector>

#include "datafiles/float_format.h"
#include "fuzz/harness.h"
#include "host/error_code.h"
#include "host/testing_hooks.h"
#include "standin_host/standin_host.h"

namespace {

const char* const file = "out.txt";

bool singleFloatFormat(const std::string& format)
{
    // Width and precision up to 999999999; a 0 after the flags is a flag.
    static const std::regex rule(
        R"(^([^%]|%%)*(%[-+ #0]*([1-9][0-9]{0,8})?(\.0*([1-9][0-9]{0,8})?)?l?[eEfgG]([^%]|%%)*)?$)");
    return std::regex_match(format, rule);
}

std::string formatted(const std::string& format, double value)
{
    if (std::isnan(value))
        value = std::fabs(value);
    const int length = std::snprintf(nullptr, 0, format.c_str(), value);
    FUZZ_EXPECT(length >= 0);
    std::string text(static_cast<std::size_t>(length) + 1, '\0');
    std::snprintf(text.data(), text.size(), format.c_str(), value);
    text.resize(static_cast<std::size_t>(length));
    return text;
}

// The format's codes: a character each, now and then off by a fraction.
void codeVector(FuzzedDataProvider& in, const std::string& text, HostArray& v, std::vector<double>& codes)
{
    codes.clear();
    for (unsigned char ch : text)
        codes.push_back(ch + (in.ConsumeIntegralInRange<int>(0, 15) == 0 ? 0.4 : 0.0));
    if (codes.empty())
        codes.push_back(0);
    FUZZ_EXPECT(standinCreateArray(&v.a, static_cast<int32_t>(codes.size()), 1, 0) != 0);
    std::copy(codes.begin(), codes.end(), v.a.realColumns[0]);
}

// The text the codes stand for: each code to a byte, ending before the first 0.
std::string codeText(const std::vector<double>& codes, bool nearestCode)
{
    std::string text;
    for (double c : codes) {
        const auto byte = static_cast<unsigned char>(nearestCode ? nearest(c, INT64_MIN, INT64_MAX)
                                                                 : truncatedInt64(c + 0.5));
        if (byte == 0)
            break;
        text.push_back(static_cast<char>(byte));
    }
    return text;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    makeFuzzDirectory();
    registerLibrary();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size)
{
    const InFuzzDirectory here;
    FuzzedDataProvider in(data, size);
    const int function = in.ConsumeIntegralInRange<int>(0, 2);
    const std::string previous = in.ConsumeRandomLengthString(40);
    writeFile(file, previous);
    const ComplexScalar mode = {in.ConsumeBool() ? 0.0 : fuzzNumber(in), 0};
    const bool append = truncatedInt32(mode.real) != 0;
    const HostString fn = {in.ConsumeIntegralInRange<int>(0, 15) == 0 ? "nodir/out.txt" : file};

    const int32_t rows = in.ConsumeIntegralInRange<int32_t>(1, 6), cols = in.ConsumeIntegralInRange<int32_t>(1, 5);
    HostArray x;
    FUZZ_EXPECT(standinCreateArray(&x.a, rows, cols, 0) != 0);
    for (int32_t c = 0; c < cols; ++c)
        for (int32_t r = 0; r < rows; ++r)
            x.a.realColumns[c][r] = fuzzNumber(in);
    const ComplexScalar perLine = {in.ConsumeBool() ? in.ConsumeIntegralInRange<int>(-1, 8) + 0.9 : fuzzNumber(in), 0};

    std::string text = in.ConsumeRemainingBytesAsString();
    HostArray v;
    std::vector<double> codes;
    codeVector(in, text, v, codes);
    const std::string format = codeText(codes, function == 0);
    if (function != 0 && hugeFormatField(format))
        return 0;
    // The library's own check, held against the rule.
    FUZZ_EXPECT(isSingleFloatFormat(format) == singleFloatFormat(format));

    uint32_t expected = Success;
    std::string written;
    if (function == 0) { // WriteStr
        written = format + "\n";
    } else if (function == 1) { // WriteFor
        const int64_t line = truncatedInt32(perLine.real);
        if (format.size() > 15)
            expected = WrongArraySize;
        else if (!singleFloatFormat(format))
            expected = NoSuchDataType;
        else if (line < 1)
            expected = WrongArraySize;
        else
            for (int64_t e = 0; e < int64_t{rows} * cols; ++e) {
                written += formatted(format, x.a.realColumns[e % cols][e / cols]);
                if ((e + 1) % line == 0 || e + 1 == int64_t{rows} * cols)
                    written += "\n";
            }
    } else { // WriteForM
        std::vector<std::string> tokens;
        const std::string all = format + "\n";
        for (std::size_t k = all.find_first_not_of(" \t\n"); k != std::string::npos;
             k = all.find_first_not_of(" \t\n", k)) {
            const std::size_t end = all.find_first_of(" \t\n", k);
            tokens.push_back(all.substr(k, end - k));
            k = end;
        }
        if (format.size() > 126) {
            expected = WrongArraySize;
        } else {
            for (const std::string& t : tokens)
                if (!singleFloatFormat(t))
                    expected = NoSuchDataType;
            for (int32_t r = 0; r < rows && expected == Success; ++r) {
                for (std::size_t k = 0; k < tokens.size() && k < static_cast<std::size_t>(cols); ++k)
                    written += formatted(tokens[k], x.a.realColumns[k][r]);
                written += "\n";
            }
        }
    }
    if (expected == Success && fn.text != file)
        expected = ErrorOpeningFile;

    static const char* const names[] = {"WriteStr", "WriteFor", "WriteForM"};
    ComplexScalar result = {-7.0, -7.0};
    const void* records[] = {&fn, &mode, function == 0 ? static_cast<const void*>(&v.a) : &x.a, &v.a, &perLine};
    const uint32_t code = callEntry(registeredFunction(names[function]), &result, records);
    FUZZ_EXPECT_EQ(code, expected);
    FUZZ_EXPECT(result.real == -7.0 && result.imag == -7.0);
    FUZZ_EXPECT(sigplugLiveAllocations() == 0 && sigplugOpenFiles() == 0);
    FUZZ_EXPECT(fileText(file) == (code == Success ? (append ? previous : "") + written : previous));
    return 0;
}
