// One way to call any of the five segment-averaged estimators from a test.
#pragma once

#include <cstdint>

#include "spectral/auto_spectra.h"
#include "spectral/two_channel_spectra.h"
#include "tests/support/plugin_test.h"

// The numbering of spectral_oracle.py.
enum class Estimator { PowerSpectrum = 0, PSD = 1, CrossSpectrum = 2, TransferFunction = 3, Coherence = 4 };

// Gives the name used in failure messages.
inline const char* estimatorName(Estimator e)
{
    switch (e) {
    case Estimator::PowerSpectrum: return "PowerSpectrum";
    case Estimator::PSD: return "PSD";
    case Estimator::CrossSpectrum: return "CrossSpectrum";
    case Estimator::TransferFunction: return "TransferFunction";
    // Coherence sits in the default branch, so the function returns a string for a value outside
    // the enum too.
    default: return "Coherence";
    }
}

// In the enum's order, for tests that loop over the whole set.
inline constexpr Estimator allEstimators[] = {Estimator::PowerSpectrum, Estimator::PSD, Estimator::CrossSpectrum,
                                              Estimator::TransferFunction, Estimator::Coherence};

// z is ignored by the one-signal estimators, rate by all but PSD.
inline uint32_t callEstimator(Estimator e, HostArray& result, HostArray& x, HostArray& z, double d, double n,
                              double w, double rate = 1.0)
{
    // The estimators take their scalars by address, so these locals must outlive the call below.
    // d, n and w stay doubles up to here, which lets a test pass fractional values.
    const ComplexScalar ds = scalar(d), ns = scalar(n), ws = scalar(w), rs = scalar(rate);
    switch (e) {
    case Estimator::PowerSpectrum: return PowerSpectrum(result.get(), x.get(), &ds, &ns, &ws);
    // The rate comes first among PSD's scalars, before d; the other estimators have no such
    // argument.
    case Estimator::PSD: return PSD(result.get(), x.get(), &rs, &ds, &ns, &ws);
    case Estimator::CrossSpectrum: return CrossSpectrum(result.get(), x.get(), z.get(), &ds, &ns, &ws);
    case Estimator::TransferFunction: return TransferFunction(result.get(), x.get(), z.get(), &ds, &ns, &ws);
    default: return Coherence(result.get(), x.get(), z.get(), &ds, &ns, &ws);
    }
}
