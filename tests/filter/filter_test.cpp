// The bits of MakeFilter's and Butterworth's outputs, kept as hashes in
// filter_bits.txt beside this file (tests/support/result_bits.h). Where the
// arithmetic is meant to change, the file is written anew by
//   SIGPLUG_WRITE_BITS=1 build/bin/filter_tests --gtest_filter='FilterBits.*'
// and the change is reviewed like any other.
#include <optional>
#include <sstream>
#include <string>

#include "filter/butterworth.h"
#include "filter/make_filter.h"
#include "tests/support/plugin_test.h"
#include "tests/support/result_bits.h"
#include "tests/support/temp_dir.h"

namespace {

// Every filter type and pass type, orders 1 to 10, corners near 0 and 0.5,
// the extra ripples and Q factors.
struct Design {
    double ft, p, pt, n, f1, f2;
};
const Design designs[] = {
    {1, 0, 1, 1, 0.1, 0},    {1, 0, 1, 10, 0.02, 0},  {1, 0, 2, 4, 0.3, 0},    {1, 0, 3, 5, 0.1, 0.15},
    {1, 0, 4, 3, 0.2, 0.3},  {2, 0, 1, 2, 0.1, 0},    {2, 0, 1, 10, 0.45, 0},  {2, 0, 2, 6, 0.001, 0},
    {2, 0, 3, 4, 0.1, 0.15}, {2, 0, 4, 7, 0.05, 0.4}, {2, 0, 2, 3, 0.5, 0},    {3, -0.5, 1, 4, 0.1, 0},
    {3, -3, 2, 9, 0.25, 0},  {3, -1, 3, 5, 0.05, 0.3}, {3, -0.1, 4, 2, 0.2, 0.22}, {4, 20, 3, 0, 0.15, 0},
    {4, 10, 4, 0, 0.2, 0},   {4, 3, 3, 0, 0.4, 0},
};

struct Shape {
    double n, f, a;
};
const Shape shapes[] = {
    {1, 0.1, 1}, {2, 0.05, 1}, {3, 0.3, 2}, {5, 0.001, 1}, {8, 0.45, 2}, {1, 0.4999, 1}, {4, 0.2, 2},
};

template <class... Numbers> std::string key(const char* function, const Numbers&... numbers)
{
    std::ostringstream text;
    text << function;
    ((text << ' ' << numbers), ...);
    return text.str();
}

std::string hashOf(const HostArray& result)
{
    BitHash h;
    h.add(result.real());
    return h.text();
}

class FilterBits : public PluginTest {
protected:
    ResultBits computeAll()
    {
        const ScopedWorkingDirectory here(dir_.path()); // MakeFilter's logs land here
        ResultBits hashes;
        for (int32_t rows : {1, 7, 1000, 20000}) {
            const HostArray x = HostArray::column(noise(rows, rows));
            for (const Design& d : designs) {
                const ComplexScalar ft = scalar(d.ft), p = scalar(d.p), pt = scalar(d.pt), n = scalar(d.n),
                                    f1 = scalar(d.f1), f2 = scalar(d.f2);
                HostArray result;
                testing::internal::CaptureStderr();
                EXPECT_EQ(MakeFilter(result.get(), x.get(), &ft, &p, &pt, &n, &f1, &f2), Success);
                testing::internal::GetCapturedStderr();
                hashes[key("MakeFilter", d.ft, d.p, d.pt, d.n, d.f1, d.f2, "rows", rows)] = hashOf(result);
            }
            for (const Shape& s : shapes) {
                const ComplexScalar n = scalar(s.n), f = scalar(s.f), a = scalar(s.a);
                HostArray result;
                EXPECT_EQ(Butterworth(result.get(), x.get(), &n, &f, &a), Success);
                hashes[key("Butterworth", s.n, s.f, s.a, "rows", rows)] = hashOf(result);
            }
        }
        return hashes;
    }

    TempDir dir_;
};

} // namespace

TEST_F(FilterBits, EveryOutputHasItsRecordedBits)
{
    checkRecordedBits("filter/filter_bits.txt", "tests/filter/filter_test.cpp",
                      [this] { return computeAll(); });
}
