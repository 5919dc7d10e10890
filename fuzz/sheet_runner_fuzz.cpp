// libFuzzer entry: the input as a whole sheet, evaluated with the built-ins
// only (no plug-in), output discarded.
#include <cstddef>
#include <cstdint>
#include <ostream>
#include <streambuf>
#include <string_view>

#include "runner/sheet_plot.h"
#include "runner/sheet_runner.h"
#include "standin_host/standin_host.h"

namespace {

class Discard : public std::streambuf {
protected:
    int overflow(int c) override { return c; }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size)
{
    static Discard discard;
    static std::ostream sink(&discard);
    allowPlotFiles(false); // random text must not write files where the fuzzer runs
    const int64_t arrays = standinLiveArrays();
    int status;
    {
        SheetRunner runner(sink, sink);
        status = runner.run("fuzz", std::string_view(reinterpret_cast<const char*>(data), size));
    }
    if (status < 0 || status > 2 || standinLiveArrays() != arrays)
        __builtin_trap();
    return 0;
}
