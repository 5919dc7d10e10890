// Keeps a program run of the suite, so that another build of the programs
// (the Windows one, under Wine) can be run on exactly the same inputs and
// compared: the command line, standard input, the working folder, the
// test's folders before and after, and what the program printed. On when SIGPLUG_RECORD_RUNS names
// a folder; each run gets a folder of its own there.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "tests/support/run_program.h"

class RunRecord {
public:
    // Null when recording is off. Call before the program runs.
    // input: the text on standard input, or null for none.
    static std::unique_ptr<RunRecord> begin(const std::vector<std::string>& arguments, const std::string* input,
                                            const std::string& workingDirectory);
    // Call after it has run.
    void finish(const ProgramOutput& output);

private:
    std::string folder_;
    std::vector<std::string> dirs_;
};
