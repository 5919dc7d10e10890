// The bits of results, kept as hashes in a text file beside the tests that
// compute them: every way the library may run must give the recorded bits.
// Where the arithmetic is meant to change, a file is written anew by running
// its test with SIGPLUG_WRITE_BITS=1, and the change is reviewed like any
// other.
#pragma once

#include <cstdint>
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

// The file of a folder of tests/, such as "spectral/spectral_bits.txt".
std::string resultBitsFile(const std::string& name);
ResultBits readResultBits(const std::string& file);
// Writes the hashes with a first line naming the test that computes them.
void writeResultBits(const std::string& file, const ResultBits& hashes, const std::string& test);
// Whether the files are to be written anew (SIGPLUG_WRITE_BITS).
bool writingResultBits();
// A failure for each key whose hash differs from the recorded one (the
// first 20), and for a count that differs.
void expectRecordedBits(const ResultBits& got, const ResultBits& want);
