// libFuzzer entry: the size arithmetic of the spectral functions, with
// lengths, segment counts and row counts anywhere up to the 32-bit limits.
// - The FFT plan of any n: factors from the table's radices or primes,
//   their product n, spans and remaining groups in step, within capacity.
// - segmentStart: the first segment at row 0, the last ending at the last
//   row, the others in order and in range, each floor((rows - n) i / (d - 1)).
// - The transform itself on short random signals against the definition
//   summed in long double.
#include <cmath>
#include <cstdint>
#include <vector>

#include "fuzz/harness.h"
#include "spectral/mixed_radix_fft.h"
#include "spectral/segment_walk.h"

namespace {

bool isPrime(int64_t p)
{
    if (p < 2)
        return false;
    for (int64_t k = 2; k * k <= p; ++k)
        if (p % k == 0)
            return false;
    return true;
}

void checkPlan(int32_t n)
{
    FftPlan plan;
    const bool planned = planFft(plan, n);
    FUZZ_EXPECT(planned == (n >= 1));
    if (!planned)
        return;
    FUZZ_EXPECT(plan.length == n && plan.factorCount >= 1 && plan.factorCount < fftFactorCapacity);
    int64_t product = 1, largest = 0, span = 1, remaining = n;
    FUZZ_EXPECT(plan.remaining[0] == n);
    for (int32_t i = 1; i <= plan.factorCount; ++i) {
        const int32_t f = plan.factors[i];
        // 1 only as the single factor of n = 1; the radices, or a prime.
        FUZZ_EXPECT(f == 1 ? n == 1 : (f == 4 || f == 8 || f == 10 || isPrime(f)));
        FUZZ_EXPECT(plan.spans[i] == span);
        span *= f;
        remaining /= f;
        FUZZ_EXPECT(plan.remaining[i] == remaining);
        product *= f;
        largest = std::max<int64_t>(largest, f);
    }
    FUZZ_EXPECT(product == n && remaining == 1 && plan.largestFactor == largest);
}

void checkSegments(int32_t rows, int32_t points, int32_t segments, int32_t i)
{
    const int64_t start = segmentStart(i, rows, points, segments);
    FUZZ_EXPECT(start >= 0 && start <= int64_t{rows} - points);
    if (i == 0)
        FUZZ_EXPECT(start == 0);
    else
        FUZZ_EXPECT(start == static_cast<int64_t>(static_cast<__int128>(rows - points) * i / (segments - 1)));
    if (i == segments - 1 && segments > 1)
        FUZZ_EXPECT(start == int64_t{rows} - points);
    if (i + 1 < segments)
        FUZZ_EXPECT(start <= segmentStart(i + 1, rows, points, segments));
}

void checkTransform(FuzzedDataProvider& in)
{
    const auto n = in.ConsumeIntegralInRange<int32_t>(1, 400);
    std::vector<double> xRe(n), xIm(n), yRe(n, NAN), yIm(n, NAN);
    long double scale = 0;
    for (int32_t j = 0; j < n; ++j) {
        xRe[j] = in.ConsumeFloatingPointInRange<double>(-1e6, 1e6);
        xIm[j] = in.ConsumeBool() ? 0.0 : in.ConsumeFloatingPointInRange<double>(-1e6, 1e6);
        scale += std::fabs(xRe[j]) + std::fabs(xIm[j]);
    }
    const std::vector<double> re = xRe, im = xIm;
    FUZZ_EXPECT(mixedRadixFft(xRe.data(), xIm.data(), yRe.data(), yIm.data(), n));
    FUZZ_EXPECT(xRe == re && xIm == im);
    // The twiddle recurrences lose a few bits per rotation: a bound that
    // grows with n, far below any indexing or sign fault.
    const long double tolerance = 1e-13L * n * (scale + 1);
    const long double pi = 3.141592653589793238462643383279502884L;
    std::vector<long double> c(n), s(n); // e^(-2 pi i m / n) = c[m] + i s[m]
    for (int32_t m = 0; m < n; ++m) {
        c[m] = std::cos(-2 * pi * m / n);
        s[m] = std::sin(-2 * pi * m / n);
    }
    for (int32_t k = 0; k < n; ++k) {
        long double sumRe = 0, sumIm = 0;
        for (int32_t j = 0; j < n; ++j) {
            const auto m = static_cast<std::size_t>(int64_t{j} * k % n);
            sumRe += re[j] * c[m] - im[j] * s[m];
            sumIm += re[j] * s[m] + im[j] * c[m];
        }
        FUZZ_EXPECT(std::fabs(yRe[k] - sumRe) <= tolerance && std::fabs(yIm[k] - sumIm) <= tolerance);
    }
}

// A count near the interesting edges: small, near 2^31, or anywhere.
int32_t count(FuzzedDataProvider& in)
{
    switch (in.ConsumeIntegralInRange<int>(0, 2)) {
    case 0: return in.ConsumeIntegralInRange<int32_t>(-2, 64);
    case 1: return INT32_MAX - in.ConsumeIntegralInRange<int32_t>(0, 64);
    default: return in.ConsumeIntegral<int32_t>();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size)
{
    FuzzedDataProvider in(data, size);
    switch (in.ConsumeIntegralInRange<int>(0, 2)) {
    case 0:
        checkPlan(count(in));
        break;
    case 1: {
        // Only what the checks let through: 1 <= n <= rows, d >= 1, 0 <= i < d.
        const int32_t rows = std::max(1, count(in));
        const int32_t points = static_cast<int32_t>(1 + static_cast<uint32_t>(count(in)) % static_cast<uint32_t>(rows));
        const int32_t segments = std::max(1, count(in));
        const int32_t i = static_cast<int32_t>(static_cast<uint32_t>(count(in)) % static_cast<uint32_t>(segments));
        checkSegments(rows, points, segments, i);
        break;
    }
    default:
        checkTransform(in);
        break;
    }
    return 0;
}
