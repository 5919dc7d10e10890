#include "resample/resample.h"

#include <cmath>
#include <span>

#include "host/argument_conversion.h"
#include "host/call_note.h"
#include "host/error_code.h"
#include "host/result_array.h"
#include "host/workspace.h"
#include "resample/cubic_spline.h"

namespace {

bool positiveAndFinite(double x) { return std::isfinite(x) && x > 0.0; }

} // namespace

// The clamped cubic spline through y[k] at k h. Its second derivatives M
// solve, for 0 < k < n-1,
//
//   M[k-1] + 4 M[k] + M[k+1] = 6 (y[k+1] - 2 y[k] + y[k-1]) / h^2,
//
// with the ends clamped to the slopes s0 and s1,
//
//   2 M[0] + M[1]       = 6 ((y[1] - y[0]) / h - s0) / h,
//   M[n-2] + 2 M[n-1]   = 6 (s1 - (y[n-1] - y[n-2]) / h) / h,
//
// each slope being that of the parabola through the three outermost samples.
// On [k h, (k+1) h], with A = ((k+1) h - x) / h and B = 1 - A,
//
//   S(x) = A y[k] + B y[k+1] + ((A^3 - A) M[k] + (B^3 - B) M[k+1]) h^2 / 6.
uint32_t Resample(ComplexArray* result, const ComplexArray* Y, const ComplexScalar* /*X0*/,
                  const ComplexScalar* dX, const ComplexScalar* dXB)
{
    const double h = dX->real;
    const double step = dXB->real;
    if (Y->realColumns == nullptr || Y->cols < 1)
        return explain(WrongArraySize, "Y has no column");
    if (Y->rows < 3)
        return explain(WrongArraySize, "Y has ", Y->rows, " rows; a spline needs at least 3");
    if (!positiveAndFinite(h))
        return explain(WrongArraySize, "dX = ", h, "; the spacing dX must be positive and finite");
    if (!positiveAndFinite(step))
        return explain(WrongArraySize, "dXB = ", step, "; the spacing dXB must be positive and finite");
    const int64_t n = Y->rows;
    const int64_t count = nearestInt64(h / step * static_cast<double>(n));
    if (count < 1)
        return explain(WrongArraySize, "dX / dXB x ", n, " rows of Y gives ", count,
                       " values; the result needs at least 1");

    WorkingArray<double> derivatives;
    if (const ErrorCode code = takeWorkspace({{derivatives, n}}); code != Success)
        return code;
    const std::span<const double> y = realColumn(*Y, 0);
    const std::span<double> m(derivatives.get(), static_cast<std::size_t>(n));
    const double s0 = endSlope(y[0], y[1], y[2], 0.0, h, 0.0);
    const double s1 = endSlope(y[n - 3], y[n - 2], y[n - 1], 2.0 * h, h, 0.0);
    // The solve takes its elimination store itself, and the result is asked
    // for after it (ResampleFunction.EveryAllocationFailureGivesInsufficientMemory).
    if (splineSecondDerivatives(h, y, s0, s1, m) != Success)
        return InsufficientMemory;
    if (!allocateResult(result, count, 1))
        return InsufficientMemory;

    splineValuesAlong(h, y, m, step, realColumn(*result, 0));
    return Success;
}
