// One whole-process run of a data-file function through the host's view of
// the plug-in: load, register, look the function up by name and call it.
// The plain modes move the same bytes with bare stdio: the I/O floor.
//
//   datafiles_driver readbin FILE TYPE COUNT
//   datafiles_driver writebin FILE TYPE COUNT
//   datafiles_driver readwav FILE
//   datafiles_driver writewav FILE FRAMES
//   datafiles_driver plainread FILE [DOUBLES]
//   datafiles_driver plainwrite FILE BYTES [DOUBLES]
// DOUBLES adds the worksheet side to the floor: the plain read then fills an
// array of that many doubles, the plain write first makes one.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "host/host_interface.h"
#include "standin_host/standin_host.h"

namespace {

int module = 0;

template <class Signature>
Signature userFunction(const char* name)
{
    const FunctionInfo* info = standinFindFunction(name);
    if (info == nullptr) {
        std::fprintf(stderr, "%s is not registered\n", name);
        std::exit(2);
    }
    return reinterpret_cast<Signature>(info->entry);
}

using Call4 = uint32_t (*)(void*, const void*, const void*, const void*, const void*);
using Call5 = uint32_t (*)(void*, const void*, const void*, const void*, const void*, const void*);
using Call1 = uint32_t (*)(void*, const void*);
using Call2 = uint32_t (*)(void*, const void*, const void*);

// A worksheet signal: rows x cols with values that fit 16 bits.
ComplexArray signal(int32_t rows, int32_t cols)
{
    ComplexArray x{};
    if (standinCreateArray(&x, rows, cols, 0) == 0) {
        std::fprintf(stderr, "no memory for the signal\n");
        std::exit(2);
    }
    for (int32_t c = 0; c < cols; ++c)
        for (int32_t r = 0; r < rows; ++r)
            x.realColumns[c][r] = static_cast<double>((r & 32767) - 16384 + c) + 0.25;
    return x;
}

int check(uint32_t code, const char* what)
{
    if (code != 0) {
        std::fprintf(stderr, "%s returned %u\n", what, code);
        return 1;
    }
    return 0;
}

// An array of doubles made the way the worksheet signal is, then dropped.
double worksheetArray(std::size_t count)
{
    if (count == 0)
        return 0;
    auto* values = static_cast<double*>(std::malloc(count * sizeof(double)));
    for (std::size_t k = 0; k < count; ++k)
        values[k] = static_cast<double>((k & 32767) - 16384) + 0.25;
    // Keeps the compiler from dropping the array as unused.
    asm volatile("" : : "r"(values) : "memory");
    const double last = values[count - 1];
    std::free(values);
    return last;
}

int plainRead(const char* path, std::size_t doubles)
{
    std::FILE* f = std::fopen(path, "rb");
    if (f == nullptr)
        return 1;
    std::fseek(f, 0, SEEK_END);
    const long size = std::ftell(f);
    std::fseek(f, 0, SEEK_SET);
    auto* buffer = static_cast<unsigned char*>(std::malloc(static_cast<std::size_t>(size)));
    const std::size_t got = std::fread(buffer, 1, static_cast<std::size_t>(size), f);
    std::fclose(f);
    const int sum = got > 0 ? buffer[got - 1] : 0;
    std::free(buffer);
    worksheetArray(doubles);
    return got == static_cast<std::size_t>(size) ? sum * 0 : 1;
}

int plainWrite(const char* path, std::size_t bytes, std::size_t doubles)
{
    worksheetArray(doubles);
    auto* buffer = static_cast<unsigned char*>(std::malloc(bytes));
    std::memset(buffer, 0x5A, bytes);
    std::FILE* f = std::fopen(path, "wb");
    if (f == nullptr)
        return 1;
    const bool ok = std::fwrite(buffer, 1, bytes, f) == bytes;
    const bool closed = std::fclose(f) == 0;
    std::free(buffer);
    return ok && closed ? 0 : 1;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 3) {
        std::fprintf(stderr, "usage: datafiles_driver MODE FILE [ARGS]\n");
        return 2;
    }
    const std::string mode = argv[1];
    const HostString fn{argv[2]};
    if (mode == "plainread")
        return plainRead(argv[2], argc > 3 ? std::strtoull(argv[3], nullptr, 10) : 0);
    if (mode == "plainwrite" && argc >= 4)
        return plainWrite(argv[2], std::strtoull(argv[3], nullptr, 10),
                          argc > 4 ? std::strtoull(argv[4], nullptr, 10) : 0);

    if (libraryEntryPoint(&module, ProcessAttach, nullptr) == 0)
        return 2;
    if ((mode == "readbin" || mode == "writebin") && argc == 5) {
        const ComplexScalar type{std::atof(argv[3]), 0};
        const auto count = static_cast<int32_t>(std::atol(argv[4]));
        if (mode == "readbin") {
            const ComplexScalar start{0, 0}, rows{static_cast<double>(count), 0}, cols{1, 0};
            ComplexArray result{};
            const int failed =
                check(userFunction<Call5>("ReadBin")(&result, &fn, &start, &rows, &cols, &type), "ReadBin");
            standinReleaseArray(&result);
            return failed;
        }
        ComplexArray x = signal(count, 1);
        const ComplexScalar overwrite{0, 0};
        ComplexScalar unused{};
        const int failed = check(userFunction<Call4>("WriteBin")(&unused, &fn, &overwrite, &x, &type), "WriteBin");
        standinReleaseArray(&x);
        return failed;
    }
    if (mode == "readwav") {
        ComplexArray hdr{}, data{};
        int failed = check(userFunction<Call1>("ReadWavHdr")(&hdr, &fn), "ReadWavHdr");
        if (failed == 0)
            failed = check(userFunction<Call2>("ReadWavDat")(&data, &fn, &hdr), "ReadWavDat");
        standinReleaseArray(&hdr);
        standinReleaseArray(&data);
        return failed;
    }
    if (mode == "writewav" && argc == 4) {
        ComplexArray x = signal(static_cast<int32_t>(std::atol(argv[3])), 2);
        const ComplexScalar rate{44100, 0}, type{2, 0};
        ComplexScalar unused{};
        const int failed = check(userFunction<Call4>("WriteWav")(&unused, &fn, &x, &rate, &type), "WriteWav");
        standinReleaseArray(&x);
        return failed;
    }
    std::fprintf(stderr, "unknown mode or arguments\n");
    return 2;
}
