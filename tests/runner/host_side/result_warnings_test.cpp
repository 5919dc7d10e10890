// The warnings after a call that succeeded, as the runner shows them: the
// plug-in's own warning, and NaN or infinite values of the result with the
// plug-in's hint at the cause, each located at its call and shown before
// what ends the statement.
#include <sstream>
#include <string>

#include "host/host_interface.h"
#include "runner/host_side/registered_call.h"
#include "runner/sheet_runner.h"
#include "tests/support/plugin_test.h"
#include "tests/support/temp_dir.h"

namespace {

class ResultWarnings : public PluginTest {
protected:
    void SetUp() override
    {
        PluginTest::SetUp();
        ASSERT_EQ(libraryEntryPoint(nullptr, ProcessAttach, nullptr), 1);
        useCallNotes(&sigplugCallNote);
    }
    void TearDown() override
    {
        useCallNotes(nullptr);
        PluginTest::TearDown();
    }

    // What running the sheet in the folder wrote to standard error.
    static std::string run(const std::string& sheet, const std::string& folder)
    {
        const ScopedWorkingDirectory here(folder);
        std::ostringstream out, err;
        SheetRunner(out, err).run("-e", sheet);
        return err.str();
    }
};

} // namespace

TEST_F(ResultWarnings, SuccessfulCallsWarnAboutWhatTheirResultsHold)
{
    TempDir dir;
    const std::string x = "x := sin(range(0, 63))\n";
    const struct {
        std::string sheet;
        std::string err; // whole
    } cases[] = {
        {x + "p := PSD(x, 1, 0, 32, 1)",
         "-e:2:6: warning: PSD: 32 of 32 values are NaN (d = 0 segments?)\np := PSD(x, 1, 0, 32, 1)\n     ^\n"},
        {x + "p := PSD(x, 0, 2, 32, 1)",
         "-e:2:6: warning: PSD: 32 of 32 values are infinite (r = 0?)\np := PSD(x, 0, 2, 32, 1)\n     ^\n"},
        {"p := PSD([1; 1; 1; 1], 0, 1, 4, 0)",
         "-e:1:6: warning: PSD: 3 of 4 values are NaN and 1 infinite (r = 0?)\np := PSD([1; 1; 1; 1], 0, 1, 4, "
         "0)\n     ^\n"},
        {x + "p := PowerSpectrum(x, 3, 1, 1)",
         "-e:2:6: warning: PowerSpectrum: 1 of 1 value is NaN (the window of n = 1 point is all 0?)\n"
         "p := PowerSpectrum(x, 3, 1, 1)\n     ^\n"},
        {x + "c := CrossSpectrum(x, x, 0, 8, 1)",
         "-e:2:6: warning: CrossSpectrum: 8 of 8 values are NaN (d = 0 segments?)\nc := CrossSpectrum(x, x, 0, 8, "
         "1)\n     ^\n"},
        {x + "h := TransferFunction(x * 0, x, 2, 8, 1)",
         "-e:2:6: warning: TransferFunction: 8 of 8 values are NaN (X has no power in those bins?)\n"
         "h := TransferFunction(x * 0, x, 2, 8, 1)\n     ^\n"},
        {x + "c := Coherence(x, x, -1, 8, 1)",
         "-e:2:6: warning: Coherence: 8 of 8 values are NaN (d = -1 segments?)\nc := Coherence(x, x, -1, 8, "
         "1)\n     ^\n"},
        // A band pass with its corners the wrong way round, as vorkel warns.
        {x + "y := MakeFilter(x, 2, 0, 3, 4, 0.15, 0.1)",
         "-e:2:6: warning: MakeFilter: the filter is unstable: a pole has |z| = 1.17\n"
         "y := MakeFilter(x, 2, 0, 3, 4, 0.15, 0.1)\n     ^\n"},
        // Warnings come before the error that ends the statement.
        {x + "y := PSD(x, 1, 0, 32, 1) + Window(7, 8)",
         "-e:2:6: warning: PSD: 32 of 32 values are NaN (d = 0 segments?)\ny := PSD(x, 1, 0, 32, 1) + Window(7, "
         "8)\n     ^\n-e:2:28: Window: no such window: w = 7; the windows are 0 (box) to 6 (flattop)\n"
         "y := PSD(x, 1, 0, 32, 1) + Window(7, 8)\n                           ^\n"},
        // What an argument held already is no news; nor is a finite result.
        {"p := PSD([1; 0/0; 1; 1], 1, 1, 4, 0)", ""},
        {"p := PSD([1; 2; 3; 4], 1 + 1/0i, 1, 4, 0)", ""},
        {x + "p := PSD(x, 1, 2, 32, 1)\ny := MakeFilter(x, 2, 0, 3, 4, 0.1, 0.15)", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(run(c.sheet, dir.path()), c.err) << c.sheet;
}
