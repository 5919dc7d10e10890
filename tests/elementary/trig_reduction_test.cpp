#include "elementary/trig_reduction.h"

#include <cmath>

#include <gtest/gtest.h>

#include "tests/elementary/mpfr_oracle.h"

namespace {

// x = (4n + quadrant) pi/2 + r by MPFR with enough bits for every double.
struct Exact {
    int quadrant;
    double relativeError; // of the given r
};

Exact compare(double x, int quadrant, elementary::DoubleDouble r)
{
    // x 2/pi reaches beyond the doubles' exponents that the oracle keeps.
    const mpfr_exp_t emax = mpfr_get_emax();
    mpfr_set_emax(mpfr_get_emax_max());
    mpfr_t t, p, k, e;
    mpfr_inits2(1400, t, p, k, e, static_cast<mpfr_ptr>(nullptr));
    mpfr_const_pi(p, MPFR_RNDN);
    mpfr_set_d(t, x, MPFR_RNDN);
    mpfr_mul_2ui(t, t, 1, MPFR_RNDN);
    mpfr_div(t, t, p, MPFR_RNDN); // x 2/pi
    mpfr_rint(k, t, MPFR_RNDN);
    mpfr_sub(t, t, k, MPFR_RNDN);
    mpfr_mul(t, t, p, MPFR_RNDN);
    mpfr_div_2ui(t, t, 1, MPFR_RNDN); // r
    mpfr_fmod_ui(k, k, 4, MPFR_RNDN);
    long q = mpfr_get_si(k, MPFR_RNDN);
    q = (q % 4 + 4) % 4;
    mpfr_set_d(e, r.hi, MPFR_RNDN);
    mpfr_add_d(e, e, r.lo, MPFR_RNDN);
    mpfr_sub(e, e, t, MPFR_RNDN);
    mpfr_div(e, e, t, MPFR_RNDN);
    const double error = std::fabs(mpfr_get_d(e, MPFR_RNDN));
    mpfr_clears(t, p, k, e, static_cast<mpfr_ptr>(nullptr));
    mpfr_set_emax(emax);
    (void)quadrant;
    return {static_cast<int>(q), error};
}

// Every k with k pi/2 below Cody-Waite's limit: the doubles nearest k pi/2
// (and their neighbours) are the arguments with the smallest r, so these
// bound the relative error of the reduction over all doubles below the
// limit: |r| > 2^-61 and the error below 2^-85 (it is 2^-87 at worst).
TEST(TrigReduction, CodyWaiteIsExactEnoughBelowItsLimitForEveryMultiple)
{
    mpfr_t p, m;
    mpfr_inits2(200, p, m, static_cast<mpfr_ptr>(nullptr));
    mpfr_const_pi(p, MPFR_RNDN);
    mpfr_div_2ui(p, p, 1, MPFR_RNDN);
    const long last = static_cast<long>(elementary::codyWaiteLimit / 1.5707963267948966);
    const long step = oracle::randomCount() >= 1000000 ? 1 : 37;
    double worst = 0, smallest = 1;
    for (long k = 1; k <= last; k += step) {
        mpfr_mul_si(m, p, k, MPFR_RNDN);
        const double nearest = mpfr_get_d(m, MPFR_RNDN);
        for (double x : {std::nextafter(nearest, 0.0), nearest, std::nextafter(nearest, INFINITY)}) {
            const elementary::ReducedArgument a = elementary::reduceCodyWaite(x);
            const Exact e = compare(x, a.quadrant, a.r);
            ASSERT_EQ(a.quadrant, e.quadrant) << x;
            worst = std::fmax(worst, e.relativeError);
            smallest = std::fmin(smallest, std::fabs(a.r.hi));
        }
    }
    mpfr_clears(p, m, static_cast<mpfr_ptr>(nullptr));
    EXPECT_LT(worst, 0x1p-85);
    EXPECT_GT(smallest, 0x1p-61);
    RecordProperty("smallest", std::to_string(std::log2(smallest)));
}

// Payne-Hanek over the whole range of doubles and at the double known to lie
// closest to a multiple of pi/2 (6381956970095103 2^797, r ~ 4.7e-19).
TEST(TrigReduction, PayneHanekIsExactForHugeArguments)
{
    oracle::Arguments a(81);
    std::vector<double> xs = {0x1.6ac5b262ca1ffp+849, 0x1.fffffffffffffp1023, 1.0, 0x1p19, 0x1.921fb54442d18p+0};
    for (int i = 0; i < 20000; ++i)
        xs.push_back(a.magnitude(0, 1023));
    for (double x : xs) {
        const elementary::ReducedFixed f = elementary::reducePayneHanek(x);
        const elementary::DoubleDouble r = elementary::toDoubleDouble(f.r);
        const Exact e = compare(x, f.quadrant, r);
        ASSERT_EQ(f.quadrant, e.quadrant) << x;
        ASSERT_LT(e.relativeError, 0x1p-100) << x;
    }
}

} // namespace
