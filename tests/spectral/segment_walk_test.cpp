/*
 * Pins down how a signal is cut into overlapping segments and how the estimators built on that
 * walk refuse bad input. The placement rule is tested alone as pure integer arithmetic, then the
 * estimators are called through the host arrays with one failure at a time switched on. Failure
 * switches and the forced transform path outlive a single call, so each test arms them late, reads
 * whether they fired, and clears them before the next call. The last test leaves the estimators
 * aside and compares transform output bit by bit.
 */
#include "spectral/segment_walk.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "tests/spectral/fft_paths.h"
#include "tests/spectral/spectrum_calls.h"

// The expected value is (rows - points) * i / (segments - 1), rounded down, and 0 for a single
// segment. With 100 rows, 10 points and 4 segments the last start is 90, so that segment ends
// exactly at row 100.
TEST(SegmentStart, FirstAtZeroLastEndingAtTheLastRowOthersRoundedDown)
{
    const struct {
        int32_t i, rows, points, segments;
        // The product behind a start needs 64 bits even when the start itself is small: the last
        // case multiplies 1999995904 by 65536, about 1.3e14, before dividing by 99999.
        int64_t start;
    } cases[] = {
        {0, 100, 10, 4, 0},
        {1, 100, 10, 4, 30},
        {3, 100, 10, 4, 90},
        {1, 100, 10, 7, 15}, // 90 / 6
        {2, 101, 10, 4, 60}, // 91 * 2 / 3 = 60.67
        {1, 10, 10, 5, 0},   // n' = rows: every segment at 0
        {5, 12, 10, 9, 1},   // more segments than start rows: 2 * 5 / 8
        {0, 10, 10, 1, 0},
        // (rows - n') i beyond 32 bits
        {2147483646, 2147483647, 1, 2147483647, 2147483646},
        {1073741823, 2147483647, 1, 2147483647, 1073741823},
        {65536, 2000000000, 4096, 100000, 1310730422},
    };
    for (const auto& c : cases)
        EXPECT_EQ(segmentStart(c.i, c.rows, c.points, c.segments), c.start)
            << c.i << " " << c.rows << " " << c.points << " " << c.segments;
}

namespace {

class SpectralChecks : public PluginTest {};

// The values come from a fixed formula, so every run sees the same signal. The product 0.37 * j *
// j is taken in double from the left, which keeps large row numbers from overflowing an int.
HostArray randomColumn(int rows, double scale = 1.0)
{
    std::vector<double> v(rows);
    for (int j = 0; j < rows; ++j)
        v[j] = scale * std::sin(0.37 * j * j + j);
    return HostArray::column(v);
}

} // namespace

// The checks of every estimator, in their order: the first that fails decides.
// Those before the working storage leave an armed allocation failure unreached.
TEST_F(SpectralChecks, ErrorCodesInTheirOrder)
{
    const struct {
        const char* what;
        bool complexX;
        int xRows, zRows;
        double d, n, w;
        // Which array request the host refuses, counted from 1; 0 refuses none.
        int refuseArray;
        uint32_t expected;
        // True when the error has to be reported before any working storage is taken. Only these
        // rows arm the first allocation to fail, since the others have to get past it.
        bool beforeStorage;
    } cases[] = {
        {"complex X", true, 16, 16, 2, 8, 1, 0, ArgumentMustBeReal, true},
        {"complex X beats every other check", true, 4, 2, 2, 8, 9, 1, ArgumentMustBeReal, true},
        {"n' above rows", false, 16, 16, 2, 17, 1, 0, WrongArraySize, true},
        {"n' above rows beats a bad window", false, 16, 16, 2, 17, 9, 0, WrongArraySize, true},
        {"n' truncates to 0", false, 16, 16, 2, 0.9, 1, 0, WrongArraySize, true},
        {"negative n'", false, 16, 16, 2, -4, 1, 0, WrongArraySize, true},
        {"NaN n' is 0", false, 16, 16, 2, NAN, 1, 0, WrongArraySize, true},
        {"n' beyond 32 bits", false, 16, 16, 2, 1e12, 1, 0, WrongArraySize, true},
        {"host refusal", false, 16, 16, 2, 8, 1, 1, InsufficientMemory, false},
        {"host refusal beats a bad window", false, 16, 16, 2, 8, 7, 1, InsufficientMemory, false},
        {"window 7", false, 16, 16, 2, 8, 7, 0, NoSuchWindow, false},
        {"window -1", false, 16, 16, 2, 8, -1, 0, NoSuchWindow, false},
        {"n' = rows is fine", false, 16, 16, 3, 16, 1, 0, Success, false},
        {"n' truncates to rows", false, 16, 16, 3, 16.9, 1, 0, Success, false},
    };
    for (Estimator e : allEstimators)
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(estimatorName(e)) + ": " + c.what);
            std::vector<double> re(c.xRows, 1.0), im(c.xRows, 0.0);
            // The imaginary part is all zeros, so a complex X is refused for having one at all,
            // whatever its values.
            HostArray x = c.complexX ? HostArray::complexColumn(re, im) : HostArray::column(re);
            HostArray z = randomColumn(c.zRows);
            HostArray result;
            // Both switches are set once x and z are built, so that they act on the call under
            // test and not on its inputs.
            standinRefuseArrayAllocationAt(c.refuseArray);
            sigplugFailAllocationAt(c.beforeStorage ? 1 : 0);
            EXPECT_EQ(callEstimator(e, result, x, z, c.d, c.n, c.w), c.expected);
            if (c.beforeStorage) {
                // A failure still pending means no allocation took place. It has to be read before
                // the switch is cleared below.
                EXPECT_NE(sigplugAllocationFailurePending(), 0) << "storage was taken";
            }
            // An unreached failure stays armed, and would otherwise strike in the next case.
            sigplugFailAllocationAt(0);
            standinRefuseArrayAllocationAt(0);
        }
}

// Z is read at the rows of X, so a shorter Z is refused before any storage;
// the one-signal estimators never look at it.
TEST_F(SpectralChecks, ShortZIsRefusedByTheTwoChannelEstimators)
{
    for (Estimator e : {Estimator::CrossSpectrum, Estimator::TransferFunction, Estimator::Coherence}) {
        // One row short is enough: 15 rows of Z against 16 of X, although a segment has only 8
        // points.
        HostArray x = randomColumn(16), z = randomColumn(15), result;
        sigplugFailAllocationAt(1);
        EXPECT_EQ(callEstimator(e, result, x, z, 2, 8, 1), WrongArraySize) << estimatorName(e);
        EXPECT_NE(sigplugAllocationFailurePending(), 0) << estimatorName(e);
        // Cleared here because the call with the longer Z further down has to allocate and
        // succeed.
        sigplugFailAllocationAt(0);
        // A complex X is still the first complaint.
        std::vector<double> ones(16, 1.0);
        HostArray cx = HostArray::complexColumn(ones, ones);
        // Z is still the short one, so two checks could fail and the error code shows which comes
        // first.
        EXPECT_EQ(callEstimator(e, result, cx, z, 2, 8, 1), ArgumentMustBeReal) << estimatorName(e);
        // A longer Z is fine.
        HostArray longZ = randomColumn(40);
        HostArray ok;
        EXPECT_EQ(callEstimator(e, ok, x, longZ, 2, 8, 1), Success) << estimatorName(e);
    }
}

// Every working allocation, the transform's ten arrays (taken once a call,
// for all its segments) included, and the host's result array: each failure
// gives 2 with nothing left behind.
TEST_F(SpectralChecks, EveryAllocationFailureGivesInsufficientMemory)
{
    // Three segments are walked below, yet the count stays ten; a transform set up anew for each
    // segment would raise it.
    const int transformArrays = 10;
    const struct {
        Estimator e;
        int working;
    } cases[] = {
        {Estimator::PowerSpectrum, 5},    {Estimator::PSD, 5},        {Estimator::CrossSpectrum, 7},
        {Estimator::TransferFunction, 8}, {Estimator::Coherence, 11},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(estimatorName(c.e));
        HostArray x = randomColumn(40), z = randomColumn(40);
        // Each attempt starts from a new, empty result, so nothing from a failed call carries over
        // to the next.
        auto attempt = [&] {
            HostArray result;
            return callEstimator(c.e, result, x, z, 3, 12, 2, 1000);
        };
        // The helper's return value is compared with the number of allocations, so an added or
        // dropped one fails here too: Coherence must give 11 + 10 = 21. Change the table together
        // with an estimator's storage.
        EXPECT_EQ(expectEachAllocationFailureGivesInsufficientMemory(attempt), c.working + transformArrays);
        EXPECT_EQ(expectEachArrayRefusalGivesInsufficientMemory(attempt), 1);
    }
}

// Segments walked in batches, one in each vector lane of every wide form,
// and a segment walked alone in every form, have the bits of the segment
// windowed beforehand and transformed with a zero imaginary input by the
// plain form: one to lanes + 1 segments, so that a last batch is full or
// short.
TEST_F(SpectralChecks, BatchedSegmentsHaveTheBitsOfEachAlone)
{
    std::vector<int32_t> lengths;
    for (int32_t n = 1; n <= 130; ++n)
        lengths.push_back(n);
    for (int32_t n : {243, 256, 360, 512, 1000, 1024, 1331, 2048, 2310, 3072, 4093, 4096})
        lengths.push_back(n);
    for (FftPath path : allFftPaths) {
        // A path that this machine cannot run is skipped, not failed.
        if (!forceFftPath(path))
            continue;
        for (int32_t n : lengths) {
            FftWork batched, single;
            ASSERT_EQ(takeFftWork(batched, n, true), Success);
            ASSERT_EQ(takeFftWork(single, n, false), Success);
            // The path is forced only while the work is taken. Everything below runs unforced, so
            // the comparison relies on each FftWork keeping the path it was taken under.
            unforceFftPath();
            const int32_t lanes = batched.lanes;
            ASSERT_EQ(lanes > 1, path != FftPath::Scalar) << fftPathName(path);
            FftWork plain;
            ASSERT_TRUE(forceFftPath(FftPath::Scalar));
            ASSERT_EQ(takeFftWork(plain, n, false), Success);
            unforceFftPath();
            // Leaves 3 * lanes rows to spread the starts over, so neighbouring segments read
            // different rows. With 4 lanes and 5 segments the starts are 0, 3, 6, 9 and 12.
            const int32_t rows = n + 3 * lanes;
            std::vector<double> column(rows), window(n), segment(fftBatchPoints(n) * lanes), zeros(n);
            for (int32_t j = 0; j < rows; ++j)
                column[j] = std::sin(0.37 * j * j + j) + (j % 5 == 0 ? -0.0 : 0.0);
            // The first weight is exactly 0, so the first product is a zero carrying the sample's
            // sign, which the bitwise comparison can tell apart.
            for (int32_t j = 0; j < n; ++j)
                window[j] = 0.5 - 0.5 * std::cos(0.1 * j);
            for (int32_t d = 1; d <= lanes + 1; ++d) {
                const SegmentPlan plan{d, n};
                std::vector<double> yRe(segment.size()), yIm(segment.size()), oneRe(n), oneIm(n);
                std::vector<double> windowed(n), wantRe(n), wantIm(n);
                for (int32_t i = 0; i < d; i += lanes) {
                    // With 4 lanes and 5 segments the batches hold 4 and then 1. Only the filled
                    // lanes are compared.
                    const int32_t count = std::min(lanes, d - i);
                    transformSegments(batched, column.data(), rows, plan, i, count, window, segment.data(),
                                      yRe.data(), yIm.data());
                    for (int32_t l = 0; l < count; ++l) {
                        // Overwrites the segment buffer, which is harmless because the batch's
                        // output already lies in yRe and yIm.
                        transformSegments(single, column.data(), rows, plan, i + l, 1, window, segment.data(),
                                          oneRe.data(), oneIm.data());
                        const double* x = column.data() + segmentStart(i + l, rows, n, d);
                        for (int32_t j = 0; j < n; ++j)
                            windowed[j] = x[j] * window[j];
                        runFft(plain, windowed.data(), zeros.data(), wantRe.data(), wantIm.data());
                        for (int32_t k = 0; k < n; ++k) {
                            // A batch interleaves its lanes, so bin k of segment l has to be
                            // looked up through batchBin, whereas the single outputs are indexed
                            // by k directly.
                            const double re = yRe[batchBin(k, lanes, l)], im = yIm[batchBin(k, lanes, l)];
                            // Bytes are compared because == would accept 0.0 for -0.0 and reject
                            // identical NaNs.
                            const bool same = std::memcmp(&re, &wantRe[k], sizeof re) == 0 &&
                                              std::memcmp(&im, &wantIm[k], sizeof im) == 0 &&
                                              std::memcmp(&oneRe[k], &wantRe[k], sizeof re) == 0 &&
                                              std::memcmp(&oneIm[k], &wantIm[k], sizeof im) == 0;
                            ASSERT_TRUE(same) << fftPathName(path) << " n " << n << " segments " << d << " segment "
                                              << i + l << " bin " << k << ": batched " << re << " " << im
                                              << ", alone " << oneRe[k] << " " << oneIm[k] << ", reference "
                                              << wantRe[k] << " " << wantIm[k];
                        }
                    }
                }
            }
            // Forces the path again for the next length's work, since it was released above.
            ASSERT_TRUE(forceFftPath(path));
        }
        // Undoes the force left by the last length, so the next path or test starts from the
        // default.
        unforceFftPath();
    }
}
