// Runs a program to completion and captures what it printed.
#pragma once

#include <string>
#include <vector>

struct ProgramOutput {
    int exitCode = -1; // -1 when it did not exit normally
    std::string out;
    std::string err;
};

// arguments[0] is the program's path. Standard input is empty, or the
// given text through a file.
ProgramOutput runProgram(const std::vector<std::string>& arguments, const std::string& workingDirectory = "");
ProgramOutput runProgramWithInput(const std::vector<std::string>& arguments, const std::string& input,
                                  const std::string& workingDirectory = "");

// The sheet runner built with the tests.
ProgramOutput runSigplug(const std::vector<std::string>& arguments, const std::string& workingDirectory = "");
ProgramOutput runSigplugWithInput(const std::vector<std::string>& arguments, const std::string& input,
                                  const std::string& workingDirectory = "");
