// The bits of results, kept as hashes in a text file beside the tests that
// compute them: every way the library may run must give the recorded bits.
// Where the arithmetic is meant to change, a file is written anew by running
// its test with SIGPLUG_WRITE_BITS=1, and the change is reviewed like any
// other.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

// FNV-1a over the bytes of the values.
class BitHash {
public:
    void add(const std::vector<double>& values);
    std::string text() const;

private:
    uint64_t hash_ = 0xcbf29ce484222325ull;
};

// Values in [-1, 1) from a 64-bit linear congruential generator: the same
// on every system and library.
std::vector<double> noise(int64_t count, uint64_t seed);

// key -> hash.
using ResultBits = std::map<std::string, std::string>;

// Holds the hashes compute() gives against those recorded in the file of a
// folder of tests/ ("spectral/spectral_bits.txt"): a failure for each key
// whose hash differs (the first 20), and for a count that differs. With
// SIGPLUG_WRITE_BITS set it writes them there instead, with a first line
// naming the test that computes them, and skips the test.
void checkRecordedBits(const std::string& file, const std::string& test,
                       const std::function<ResultBits()>& compute);
