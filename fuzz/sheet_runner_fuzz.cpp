// libFuzzer entry: the input as a whole sheet, evaluated with the built-ins
// only (no plug-in), output discarded; then the same lines as typed at the
// prompt, where bare values are shown as ans and long ones shortened.
#include <cstddef>
#include <cstdint>
#include <ostream>
#include <streambuf>
#include <string_view>

#include "runner/display/sheet_plot.h"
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
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    for (const auto mode : {SheetRunner::Mode::Sheet, SheetRunner::Mode::Prompt}) {
        int status;
        {
            SheetRunner runner(sink, sink, mode);
            status = runner.run("fuzz", text);
        }
        if (status < 0 || status > 2 || standinLiveArrays() != arrays)
            __builtin_trap();
    }
    return 0;
}
