/*
 * Turns computed doubles into 64-bit hashes and holds them against hashes recorded in a text file.
 * Tests feed BitHash, often with input from noise(), and give checkRecordedBits a function
 * returning a key-to-hash map; depending on the environment it compares that map with the file or
 * rewrites the file from it.
 */
#include "tests/support/result_bits.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>

#include <gtest/gtest.h>

void BitHash::add(const std::vector<double>& values)
{
    for (double v : values) {
        // Bytes are hashed, not values, so 0.0 and -0.0 differ, as do results one last bit apart.
        unsigned char bytes[sizeof v];
        std::memcpy(bytes, &v, sizeof v);
        for (unsigned char b : bytes)
            hash_ = (hash_ ^ b) * 0x100000001b3ull;
    }
}

std::string BitHash::text() const
{
    char t[17];
    std::snprintf(t, sizeof t, "%016llx", static_cast<unsigned long long>(hash_));
    return t;
}

std::vector<double> noise(int64_t count, uint64_t seed)
{
    uint64_t state = seed * 0x9e3779b97f4a7c15ull + 1;
    std::vector<double> v(count);
    for (double& x : v) {
        state = state * 6364136223846793005ull + 1442695040888963407ull;
        // The top 53 bits fit a double exactly: the largest, 2^53 - 1, gives 2 - 2^-52, and less 1
        // stays below 1.
        x = static_cast<double>(state >> 11) * 0x1p-52 - 1.0;
    }
    return v;
}

namespace {

ResultBits readResultBits(const std::string& file)
{
    ResultBits hashes;
    std::ifstream in(file);
    std::string line;
    while (std::getline(in, line)) {
        // The last ": " splits the line, so a key may itself contain one.
        const std::size_t colon = line.rfind(": ");
        if (line.empty() || line[0] == '#' || colon == std::string::npos)
            continue;
        hashes[line.substr(0, colon)] = line.substr(colon + 2);
    }
    return hashes;
}

void writeResultBits(const std::string& file, const ResultBits& hashes, const std::string& test)
{
    std::ofstream out(file);
    out << "# FNV-1a hashes of the results' bits: " << test << '\n';
    for (const auto& [key, hash] : hashes)
        out << key << ": " << hash << '\n';
}

} // namespace

void checkRecordedBits(const std::string& name, const std::string& test,
                       const std::function<ResultBits()>& compute)
{
    const std::string file = std::string(SIGPLUG_TEST_SOURCE_DIR) + "/" + name;
    if (std::getenv("SIGPLUG_WRITE_BITS") != nullptr) {
        writeResultBits(file, compute(), test);
        GTEST_SKIP() << "wrote " << file;
    }
    const ResultBits want = readResultBits(file);
    ASSERT_FALSE(want.empty()) << "no hashes in " << file;
    const ResultBits got = compute();
    // A recorded key that compute() no longer gives shows only in this count, since the loop below
    // walks the computed keys.
    EXPECT_EQ(got.size(), want.size());
    int differing = 0;
    for (const auto& [key, hash] : got) {
        const auto found = want.find(key);
        if (found != want.end() && found->second == hash)
            continue;
        ADD_FAILURE() << key << ": " << hash << ", recorded "
                      << (found == want.end() ? "nothing" : found->second);
        if (++differing == 20)
            break;
    }
}
