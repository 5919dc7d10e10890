#include "spectral/fft_dispatch.h"

#include <gtest/gtest.h>

#include "tests/spectral/fft_paths.h"

// A form is only ever put in use where the build has it and the processor
// can run it; a refused one leaves the form in use as it was, and without a
// forced form the widest available one runs.
TEST(FftDispatch, FormsAreForcedOnlyWhereAvailable)
{
    EXPECT_TRUE(fftPathAvailable(FftPath::Scalar));
    FftPath widest = FftPath::Scalar;
    for (FftPath path : allFftPaths)
        if (fftPathAvailable(path))
            widest = path;
    EXPECT_EQ(fftKernels().path, widest);
    for (FftPath path : allFftPaths) {
        SCOPED_TRACE(fftPathName(path));
        ASSERT_TRUE(forceFftPath(FftPath::Scalar));
        EXPECT_EQ(forceFftPath(path), fftPathAvailable(path));
        const FftKernels& used = fftKernels();
        EXPECT_EQ(used.path, fftPathAvailable(path) ? path : FftPath::Scalar);
        // The plain form runs transforms one at a time; the wide ones have
        // batches as wide as their registers.
        const int32_t lanes[] = {1, 2, 4, 8};
        EXPECT_EQ(used.lanes, lanes[static_cast<int>(used.path)]);
        EXPECT_EQ(used.realBatch != nullptr, used.path != FftPath::Scalar);
        EXPECT_LE(used.lanes, fftMostLanes);
        unforceFftPath();
        EXPECT_EQ(fftKernels().path, widest);
    }
}
