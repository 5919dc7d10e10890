// libFuzzer entry: the filter designer, as designFilter and as the vorkel
// program, on an argument vector of the input's lines (option texts,
// numbers, junk; fuzz/designer.dict holds the option texts). A run either
// returns a design of sensible shape with at most its warnings written, or
// fails after writing why, leaving the previous design in place; and a run
// depends on its own vector only.
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "filter/designer/design_filter.h"
#include "filter/designer/recurrence_log.h"
#include "fuzz/harness.h"

namespace {

// The usage text, as its first and last lines show it (the whole text is
// held byte for byte by the designer's tests).
bool isUsage(const std::string& text)
{
    const std::string last = "  order = 1..10;  alpha = f(corner)/f(sample)\n\n";
    return text.rfind("Vorkel V.4.1\nUsage: vorkel [-Be | -Bu | -Ch <r>]", 0) == 0 && text.size() > last.size() &&
           text.compare(text.size() - last.size(), last.size(), last) == 0;
}

// One record for every run, as a program that designs again and again
// would keep it: what a run leaves in it must not change the next.
DesignerState designer;

struct Run {
    bool designed = false;
    DesignResult result{};
    std::string messages;
    std::string printed; // what vorkel prints for a design
};

Run design(const std::vector<const char*>& vector)
{
    Run run;
    {
        CapturedStderr err;
        const DesignResult* result = designFilter(vector.data(), designer);
        run.messages = err.text();
        if (result != nullptr) {
            run.designed = true;
            run.result = *result;
        }
    }
    if (run.designed) {
        char* text = nullptr;
        std::size_t size = 0;
        std::FILE* out = ::open_memstream(&text, &size);
        writeRecurrence(run.result, out);
        std::fclose(out);
        run.printed.assign(text, size);
        std::free(text);
    }
    return run;
}

// The gain and the valid coefficients, bit for bit.
bool sameDesign(const DesignResult& a, const DesignResult& b)
{
    return std::memcmp(&a.gain, &b.gain, sizeof a.gain) == 0 && a.xCount == b.xCount && a.yCount == b.yCount &&
           std::memcmp(a.xCoefficients, b.xCoefficients, sizeof(double) * static_cast<std::size_t>(a.xCount)) == 0 &&
           std::memcmp(a.yCoefficients, b.yCoefficients, sizeof(double) * static_cast<std::size_t>(a.yCount)) == 0;
}

std::size_t count(std::string_view text, std::string_view what)
{
    std::size_t n = 0;
    for (std::size_t at = text.find(what); at != std::string_view::npos; at = text.find(what, at + 1))
        ++n;
    return n;
}

// Every line a message of the designer: a "vorkel: " line or an all-pass
// search line. Counts the lines that report a failure.
bool messageLines(std::string_view text, int& failures)
{
    failures = 0;
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        if (end == std::string_view::npos)
            return false;
        const std::string_view line = text.substr(0, end);
        if (line.rfind("??? thm=", 0) != 0) {
            if (line.rfind("vorkel: ", 0) != 0)
                return false;
            if (line != "vorkel: warning: failed to converge")
                ++failures;
        }
        text.remove_prefix(end + 1);
    }
    return true;
}

// A design of another shape in between, so that a run that read anything
// left by an earlier one would differ.
void poison()
{
    const char* const other[] = {"vorkel", "-Ch", "-3", "-Bs", "-o", "7", "-a", "0.3", "0.4", "-Z", "0.2", "-z", nullptr};
    CapturedStderr err;
    FUZZ_EXPECT(designFilter(other, designer) != nullptr);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size)
{
    // Lines of the input as elements after the program name; a NUL ends an
    // element early, as it would a C string.
    std::vector<std::string> elements;
    std::string_view text(reinterpret_cast<const char*>(data), size);
    while (!text.empty() && elements.size() < 64) {
        const std::size_t end = text.find('\n');
        elements.emplace_back(text.substr(0, end));
        text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
    }
    std::vector<const char*> vector{"vorkel"};
    for (const std::string& e : elements)
        vector.push_back(e.c_str());
    vector.push_back(nullptr);

    const DesignResult before = designer.result;
    const bool hadDesign = before.xCount > 0;
    const Run run = design(vector);
    int failures = 0;
    if (run.designed) {
        FUZZ_EXPECT(messageLines(run.messages, failures) && failures == 0);
        FUZZ_EXPECT(run.result.xCount >= 1 && run.result.xCount <= coefficientCapacity);
        FUZZ_EXPECT(run.result.yCount >= 0 && run.result.yCount <= coefficientCapacity);
        FUZZ_EXPECT(run.printed.rfind("Gain  = ", 0) == 0);
        FUZZ_EXPECT(count(run.printed, " * x[n-") == static_cast<std::size_t>(run.result.xCount));
        FUZZ_EXPECT(count(run.printed, " * y[n-") == static_cast<std::size_t>(run.result.yCount));
    } else {
        FUZZ_EXPECT(isUsage(run.messages) || (messageLines(run.messages, failures) && failures > 0));
        FUZZ_EXPECT(!hadDesign || sameDesign(designer.result, before));
    }

    poison();
    const Run again = design(vector);
    FUZZ_EXPECT(again.designed == run.designed);
    FUZZ_EXPECT(again.messages == run.messages);
    FUZZ_EXPECT(!run.designed || (sameDesign(again.result, run.result) && again.printed == run.printed));
    return 0;
}
