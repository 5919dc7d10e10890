#include "filter/make_filter.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "filter/designer/design_filter.h"
#include "filter/designer/recurrence_log.h"
#include "filter/designer/z_plane.h"
#include "host/argument_conversion.h"
#include "host/call_note.h"
#include "host/error_code.h"
#include "host/file.h"
#include "host/result_array.h"
#include "host/printed_number.h"

namespace {

constexpr int argumentSlots = 10;
constexpr std::size_t numberTextSize = 40;
constexpr std::size_t commandLineSize = 256;

constexpr const char* typeElements[] = {"-Be", "-Bu", "-Ch", "-Re"};
constexpr const char* passElements[] = {"-Lp", "-Hp", "-Bp", "-Bs"};
constexpr int32_t chebyshev = 3;
constexpr int32_t resonator = 4;
constexpr int32_t bandPass = 3;

// The designer's argument vector and the command line it stands for; every
// text lives in the record.
struct DesignerCall {
    const char* slots[argumentSlots] = {};
    char parameterText[numberTextSize] = {};
    char orderText[numberTextSize] = {};
    char f1Text[numberTextSize] = {};
    char f2Text[numberTextSize] = {};
    char commandLine[commandLineSize] = {};
    int used = 0;

    void push(const char* element) { slots[used++] = element; }
    void appendToCommandLine(const char* piece)
    {
        const std::size_t length = std::strlen(commandLine);
        std::snprintf(commandLine + length, commandLineSize - length, "%s", piece);
    }
};

// Six significant digits in the general format, with a "." when the text
// has none.
void generalNumberText(double value, char (&text)[numberTextSize])
{
    std::snprintf(text, numberTextSize, "%.6g", value);
    if (std::strchr(text, '.') == nullptr)
        std::strcat(text, ".");
}

void buildDesignerCall(DesignerCall& call, int32_t type, double parameter, int32_t pass, int32_t order,
                       double f1, double f2)
{
    call.push("vorkel");
    call.appendToCommandLine("vorkel");

    call.push(typeElements[type - 1]);
    call.appendToCommandLine(" ");
    call.appendToCommandLine(typeElements[type - 1]);
    if (type == chebyshev || type == resonator) {
        if (type == chebyshev)
            generalNumberText(parameter, call.parameterText);
        else
            std::snprintf(call.parameterText, numberTextSize, "%d", truncateToInt32(parameter));
        call.push(call.parameterText);
        call.appendToCommandLine(" ");
        call.appendToCommandLine(call.parameterText);
    }

    call.push(passElements[pass - 1]);
    call.appendToCommandLine(" ");
    call.appendToCommandLine(passElements[pass - 1]);

    if (type != resonator) {
        std::snprintf(call.orderText, numberTextSize, "%d", order);
        call.push("-o");
        call.push(call.orderText);
        call.appendToCommandLine(" -o ");
        call.appendToCommandLine(call.orderText);
    }

    generalNumberText(f1, call.f1Text);
    call.push("-a");
    call.push(call.f1Text);
    call.appendToCommandLine(" -a ");
    call.appendToCommandLine(call.f1Text);
    if (pass >= bandPass && type != resonator) {
        generalNumberText(f2, call.f2Text);
        call.push(call.f2Text);
        call.appendToCommandLine(" ");
        call.appendToCommandLine(call.f2Text);
    }
}

void writeArgumentList(const DesignerCall& call, std::FILE* file)
{
    std::fputs("arglist: ", file);
    for (const char* slot : call.slots)
        std::fprintf(file, "%s ", slot != nullptr ? slot : "(null)");
    std::fputs("\n", file);
}

ErrorCode writeInputLog(const DesignerCall& call, int32_t type, double parameter, int32_t pass, int32_t order)
{
    constexpr const char* name = "filtin.txt";
    TextFile file = TextFile::openToReplace(name);
    if (!file.isOpen())
        return fileFailure(ErrorOpeningFile, name);
    std::fprintf(file.stream(), "filter type: %d\n", type);
    printNumber(file.stream(), "filter param: %14.10f\n", parameter);
    std::fprintf(file.stream(), "pass type: %d\n", pass);
    std::fprintf(file.stream(), "order: %d\n", order);
    std::fprintf(file.stream(), "command line: %s\n", call.commandLine);
    writeArgumentList(call, file.stream());
    return file.closeWritten(true) ? Success : fileFailure(ErrorOpeningFile, name, "writing");
}

ErrorCode writeOutputLog(const DesignerCall& call, const DesignResult& design)
{
    constexpr const char* name = "filtout.txt";
    TextFile file = TextFile::openToReplace(name);
    if (!file.isOpen())
        return fileFailure(ErrorOpeningFile, name);
    std::fprintf(file.stream(), "command line: %s\n", call.commandLine);
    writeArgumentList(call, file.stream());
    writeRecurrence(design, file.stream());
    return file.closeWritten(true) ? Success : fileFailure(ErrorOpeningFile, name, "writing");
}

// sum + c[0] v[newest] + c[1] v[newest - 1] + ... over count terms, added
// one product at a time in this order; unrolled only to spare loop branches.
inline double addTerms(double sum, const double* c, const double* v, int32_t newest, int32_t count)
{
    int32_t j = 0;
    for (; j + 4 <= count; j += 4) {
        sum = sum + c[j] * v[newest - j];
        sum = sum + c[j + 1] * v[newest - j - 1];
        sum = sum + c[j + 2] * v[newest - j - 2];
        sum = sum + c[j + 3] * v[newest - j - 3];
    }
    for (; j < count; ++j)
        sum = sum + c[j] * v[newest - j];
    return sum;
}

// w[n] = sum over j = 1 .. yCount of yCoefficients[yCount - j] w[n - j]
//      + sum over j = 0 .. xCount - 1 of xCoefficients[xCount - 1 - j] x[n - j],
// from a zero state, each product added in turn to a sum starting at 0:
// feedback from w[n - 1] outward, then input from x[n] backward. The order
// of the additions is kept, so each output is one chain of dependent adds.
// Then every w[n] is divided by the gain; the feedback runs on the undivided
// values, so the output equals the recurrence driven by x / gain.
void runRecurrence(const DesignResult& design, const double* x, double* w, int32_t rows)
{
    const int32_t feedbackCount = design.yCount;
    const int32_t inputCount = design.xCount;
    const double gain = design.gain;
    double feedback[coefficientCapacity]; // feedback[j - 1] multiplies w[n - j]
    double input[coefficientCapacity];    // input[j] multiplies x[n - j]
    for (int32_t j = 1; j <= feedbackCount; ++j)
        feedback[j - 1] = design.yCoefficients[feedbackCount - j];
    for (int32_t j = 0; j < inputCount; ++j)
        input[j] = design.xCoefficients[inputCount - 1 - j];

    if (feedbackCount == 0) {
        for (int32_t n = 0; n < rows; ++n)
            w[n] = addTerms(0.0, input, x, n, std::min(inputCount, n + 1)) / gain;
        return;
    }

    // The first outputs reach back before the signal, where samples are 0.
    const int32_t warmUp = std::min(rows, std::max(feedbackCount, inputCount - 1));
    for (int32_t n = 0; n < warmUp; ++n) {
        const double sum = addTerms(0.0, feedback, w, n - 1, std::min(feedbackCount, n));
        w[n] = addTerms(sum, input, x, n, std::min(inputCount, n + 1));
    }
    // An output is divided once the last output that feeds back on it, yCount
    // samples later, is done; the divisions stay off the chain of adds.
    int32_t divided = 0;
    for (; divided < warmUp - feedbackCount; ++divided)
        w[divided] = w[divided] / gain;
    if (warmUp < rows) {
        // Here n >= yCount >= 1. The newest output stays in a register for
        // the first feedback term.
        double previous = w[warmUp - 1];
        for (int32_t n = warmUp; n < rows; ++n) {
            double sum = 0.0 + feedback[0] * previous;
            sum = addTerms(sum, feedback + 1, w, n - 2, feedbackCount - 1);
            previous = addTerms(sum, input, x, n, inputCount);
            w[n] = previous;
            w[n - feedbackCount] = w[n - feedbackCount] / gain;
        }
        divided = rows - feedbackCount;
    }
    for (; divided < rows; ++divided)
        w[divided] = w[divided] / gain;
}

} // namespace

uint32_t MakeFilter(ComplexArray* result, const ComplexArray* X, const ComplexScalar* ft,
                    const ComplexScalar* p, const ComplexScalar* pt, const ComplexScalar* N,
                    const ComplexScalar* f1, const ComplexScalar* f2)
{
    const int32_t type = truncateToInt32(ft->real);
    const int32_t pass = truncateToInt32(pt->real);
    const int32_t order = truncateToInt32(N->real);
    const double parameter = p->real;
    const double corner1 = f1->real;
    const double corner2 = f2->real;

    if (type < 1 || type > 4)
        return explain(FilterParameterOutOfRange, "ft = ", type,
                       "; ft is 1 (Bessel), 2 (Butterworth), 3 (Chebyshev) or 4 (resonator)");
    if (pass < 1 || pass > 4)
        return explain(FilterParameterOutOfRange, "pt = ", pass,
                       "; pt is 1 (low pass), 2 (high pass), 3 (band pass) or 4 (band stop)");
    if (!(corner1 > 0.0 && corner1 <= 0.5))
        return explain(CornerFrequencyOutOfRange, "f1 = ", corner1, "; f1 must be above 0 and at most 0.5");
    if (!(corner2 >= 0.0 && corner2 <= 0.5))
        return explain(CornerFrequencyOutOfRange, "f2 = ", corner2,
                       "; f2 must be from 0 to 0.5, also where unused");
    if (type == chebyshev && !(parameter < 0.0))
        return explain(FilterParameterOutOfRange, "p = ", parameter,
                       "; a Chebyshev filter's pass-band ripple p (in dB) must be below 0");
    if (type == resonator && pass < bandPass)
        return explain(FilterParameterOutOfRange, "pt = ", pass,
                       "; a resonator is a band pass (pt = 3) or a band stop (pt = 4)");
    if (type != resonator && (order < 1 || order > maxFilterOrder))
        return explain(FilterParameterOutOfRange, "N = ", order, "; the order N is 1 to ", maxFilterOrder);
    // A signal must have a real column to read.
    if (X->cols < 1 || X->realColumns == nullptr)
        return explain(WrongArraySize, "X has no column");

    DesignerCall call;
    buildDesignerCall(call, type, parameter, pass, order, corner1, corner2);
    if (const ErrorCode code = writeInputLog(call, type, parameter, pass, order); code != Success)
        return code;

    // The designer checks its vector only once filtin.txt is written
    // (MakeFilterFunction.AFailedDesignGivesCode10AndLeavesTheOutputLog).
    DesignerState designer;
    const DesignResult* design = designFilter(call.slots, designer);
    if (design == nullptr)
        return explain(FilterParameterOutOfRange, "the designer refused ", call.commandLine,
                       " (its reasons are on standard error)");

    const int32_t rows = X->rows;
    if (!allocateResult(result, rows, 1))
        return InsufficientMemory;
    double* w = realColumn(*result, 0).data();
    runRecurrence(*design, X->realColumns[0], w, rows);

    if (const ErrorCode code = writeOutputLog(call, *design); code != Success)
        return code;
    // As vorkel warns: a pole on or outside the unit circle makes the
    // recurrence grow without bound.
    if (const double largest = largestPoleMagnitude(designer.zPlaneSet); largest >= 1)
        warnAboutResult("the filter is unstable: a pole has |z| = ", Significant{largest, 3});
    return Success;
}
