/*
 * Checks the complex arithmetic, square root, polynomial evaluation and root expansion helpers
 * against values worked out by hand. Nearly all comparisons go through one helper that tests the
 * real and imaginary parts separately, with tolerance 0 where the result must be exact.
 * Polynomials are arrays of complex coefficients with the constant term first, and expansion
 * yields a leading coefficient of 1. The expansion tests also capture stderr, since a refusal
 * shows both as a false return and as a message.
 */
#include "filter/designer/complex_value.h"

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace {

// Tolerance 0 demands equal values, though 0 and -0 still match. A NaN part fails at any
// tolerance.
void expectComplex(ComplexValue actual, ComplexValue expected, double tolerance, const std::string& what)
{
    EXPECT_NEAR(actual.re, expected.re, tolerance) << what;
    EXPECT_NEAR(actual.im, expected.im, tolerance) << what;
}

} // namespace

TEST(ComplexValue, ArithmeticFollowsItsFormulas)
{
    const ComplexValue a{3, -2}, b{-1.5, 4};
    expectComplex(cxAdd(a, b), {1.5, 2}, 0, "add");
    expectComplex(cxSub(a, b), {4.5, -6}, 0, "sub");
    // (3 - 2j)(-1.5 + 4j) = (-4.5 + 8) + (12 + 3)j. Every term is exact in binary, so no tolerance
    // is needed.
    expectComplex(cxMul(a, b), {3.5, 15}, 0, "mul");
    expectComplex(cxDiv(cxMul(a, b), b), a, 1e-15, "div undoes mul");
    expectComplex(cxConj(a), {3, 2}, 0, "conj");
    expectComplex(unitPhasor(M_PI / 2), {0, 1}, 1e-16, "phasor");
    // exp(ln 2 + j pi) = 2 (cos pi + j sin pi) = -2. M_PI is rounded, so its sine is about 1.2e-16
    // and the imaginary part needs the tolerance.
    expectComplex(cxExp({std::log(2.0), M_PI}), {-2, 0}, 1e-15, "exp");
    EXPECT_DOUBLE_EQ(cxMagnitude({3e200, 4e200}), 5e200); // no overflow in the squares
}

TEST(ComplexValue, DivisionByZeroGivesNonFiniteParts)
{
    // Infinity and NaN both satisfy the checks; which of them appears is left open.
    const ComplexValue q = cxDiv({1, 0}, {0, 0});
    EXPECT_FALSE(std::isfinite(q.re));
    EXPECT_FALSE(std::isfinite(q.im));
}

TEST(ComplexValue, SquareRootIsThePrincipalBranch)
{
    // On the negative real axis the sign of the imaginary part picks the root: -1e-300 is enough
    // to turn 2j into -2j. Elsewhere the real part is positive, as in (2 + j)^2 = 3 + 4j.
    const struct {
        ComplexValue z, root;
    } cases[] = {
        {{-4, 0}, {0, 2}},        {{-4, -0.0}, {0, 2}}, // -0 is not below zero
        {{-4, -1e-300}, {0, -2}}, {{3, 4}, {2, 1}},     {{0, 0}, {0, 0}},
        {{4, 0}, {2, 0}},         {{3, -4}, {2, -1}},
    };
    for (const auto& c : cases)
        expectComplex(cxSqrt(c.z), c.root, 1e-15, std::to_string(c.z.re) + "," + std::to_string(c.z.im));
    EXPECT_TRUE(std::signbit(cxSqrt({-4, -0.0}).im) == false);
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // A tiny negative argument, such as rounding can leave, must give 0 and not NaN.
    EXPECT_EQ(sqrtOrZero(-1e-18), 0.0);
    EXPECT_EQ(sqrtOrZero(nan), 0.0);
    expectComplex(cxSqrt({nan, 0}), {0, 0}, 0, "NaN gives 0");
}

TEST(ComplexValue, PolynomialEvaluation)
{
    const ComplexValue square[] = {{1, 0}, {2, 0}, {1, 0}}; // (z + 1)^2
    const ComplexValue monomial[] = {{1, 0}, {0, 0}, {0, 0}};
    // The second argument is the degree, not the count: degree 0 reads the constant alone, and -1
    // is the empty sum.
    expectComplex(polyAt(square, 0, {123, -7}), {1, 0}, 0, "degree 0");
    expectComplex(polyAt(square, 2, {-1, 0}), {0, 0}, 0, "root");
    expectComplex(polyAt(square, 2, {0, 1}), {0, 2}, 0, "at j");
    expectComplex(polyAt(square, -1, {5, 5}), {0, 0}, 0, "negative degree");
    expectComplex(ratioAt(square, 2, monomial, 2, {1, 0}), {4, 0}, 0, "ratio");
}

TEST(ComplexValue, ExpansionOfRoots)
{
    const struct {
        std::vector<ComplexValue> roots;
        std::vector<ComplexValue> coefficients;
    } cases[] = {
        {{}, {{1, 0}}},
        {{{-1, 0}, {-1, 0}}, {{1, 0}, {2, 0}, {1, 0}}},
        {{{0, 1}, {0, -1}}, {{1, 0}, {0, 0}, {1, 0}}},
        {{{2, 0}, {1, 1}, {1, -1}}, {{-4, 0}, {6, 0}, {-4, 0}, {1, 0}}}, // (z - 2)(z^2 - 2z + 2)
    };
    for (const auto& c : cases) {
        // Two spare slots filled with 9 reveal a write past the last coefficient.
        std::vector<ComplexValue> out(c.coefficients.size() + 2, ComplexValue{9, 9});
        testing::internal::CaptureStderr();
        ASSERT_TRUE(polyFromRoots(c.roots, out));
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
        for (std::size_t i = 0; i < c.coefficients.size(); ++i)
            expectComplex(out[i], c.coefficients[i], 1e-15, "coefficient " + std::to_string(i));
        expectComplex(out[c.coefficients.size()], {9, 9}, 0, "beyond the count untouched");
    }
}

TEST(ComplexValue, ExpansionRefusesRootsThatAreNotConjugates)
{
    // Room for three roots at most, as n roots expand to n + 1 coefficients.
    ComplexValue out[4];
    const struct {
        std::vector<ComplexValue> roots;
        const char* message;
    } cases[] = {
        {{{0, 1}}, "vorkel: coeff of z^0 is not real; poles/zeros are not complex conjugates\n"},
        // (z - j)(z - 1) = z^2 - (1 + j) z + j: z^0 is reported, the first.
        {{{0, 1}, {1, 0}}, "vorkel: coeff of z^0 is not real; poles/zeros are not complex conjugates\n"},
        // (z - j2e-10) z: only the z^1 coefficient is beyond the tolerance.
        {{{0, 2e-10}, {0, 0}}, "vorkel: coeff of z^1 is not real; poles/zeros are not complex conjugates\n"},
    };
    for (const auto& c : cases) {
        testing::internal::CaptureStderr();
        EXPECT_FALSE(polyFromRoots(c.roots, out));
        EXPECT_EQ(testing::internal::GetCapturedStderr(), c.message);
    }
    // Residues within the tolerance and NaN parts pass.
    const ComplexValue nearlyReal[] = {{-1, 1.2e-16}};
    const ComplexValue notANumber[] = {{0, std::numeric_limits<double>::quiet_NaN()}};
    EXPECT_TRUE(polyFromRoots(nearlyReal, out));
    EXPECT_TRUE(polyFromRoots(notANumber, out));
    // A table too short for the expansion is refused, not overrun.
    testing::internal::CaptureStderr();
    // Four roots need five coefficients, one more than the table holds.
    EXPECT_FALSE(polyFromRoots(std::vector<ComplexValue>(4, ComplexValue{1, 0}), out));
    EXPECT_NE(testing::internal::GetCapturedStderr(), "");
}

TEST(ComplexValue, MultiplyByRootRunsOverTheFullCount)
{
    // Starts as the constant 1. The first call leaves {-2, 1, 0, 0}, the second {-6, 1, 1, 0}; the
    // top slot stays 0 because the degree is still 2.
    ComplexValue c[4] = {{1, 0}, {0, 0}, {0, 0}, {0, 0}};
    multiplyByRoot({2, 0}, 3, c);
    multiplyByRoot({-3, 0}, 3, c); // (z - 2)(z + 3) = z^2 + z - 6
    expectComplex(c[0], {-6, 0}, 0, "c0");
    expectComplex(c[1], {1, 0}, 0, "c1");
    expectComplex(c[2], {1, 0}, 0, "c2");
    expectComplex(c[3], {0, 0}, 0, "c3");
}
