/*
 * Exchanges arrays with a Python script through numbered files in a temporary directory. Inputs
 * are written as in0.f64, in1.f64 and so on, the script gets the directory as its first argument,
 * and its outputs are read back in the same numbering. The values are copied into vectors before
 * the directory object goes out of scope.
 */
#include "tests/support/python_oracle.h"

#include <cstring>
#include <filesystem>

#include <gtest/gtest.h>

#include "tests/support/run_program.h"
#include "tests/support/temp_dir.h"

std::vector<std::vector<double>> runOracle(const std::string& script,
                                           const std::vector<std::vector<double>>& inputs,
                                           const std::vector<std::string>& arguments)
{
    TempDir exchange;
    for (std::size_t k = 0; k < inputs.size(); ++k) {
        std::vector<unsigned char> bytes(inputs[k].size() * sizeof(double));
        std::memcpy(bytes.data(), inputs[k].data(), bytes.size());
        writeFileBytes(exchange.file("in" + std::to_string(k) + ".f64"), bytes);
    }
    std::vector<std::string> command{SIGPLUG_PYTHON, std::string(SIGPLUG_TEST_SOURCE_DIR) + "/" + script,
                                     exchange.path()};
    command.insert(command.end(), arguments.begin(), arguments.end());
    const ProgramOutput run = runProgram(command);
    if (run.exitCode != 0) {
        // ADD_FAILURE does not stop the test, so callers check the number of outputs before
        // indexing.
        ADD_FAILURE() << script << " failed (" << run.exitCode << "): " << run.err;
        return {};
    }
    std::vector<std::vector<double>> outputs;
    // The first absent number ends the list: with out0 and out2 only out0 is read.
    for (int k = 0;; ++k) {
        const std::string path = exchange.file("out" + std::to_string(k) + ".f64");
        if (!std::filesystem::exists(path))
            break;
        const auto bytes = readFileBytes(path);
        // Only whole doubles count; 20 bytes would give two values.
        std::vector<double> values(bytes.size() / sizeof(double));
        std::memcpy(values.data(), bytes.data(), values.size() * sizeof(double));
        outputs.push_back(std::move(values));
    }
    return outputs;
}
