// Independent reference values from numpy and scipy. A script under tests/
// is run with the interpreter that has them; it reads its inputs with
// oracle_io.read_inputs() and writes its outputs with oracle_io.write_outputs().
#pragma once

#include <string>
#include <vector>

// script is relative to tests/; inputs travel as raw float64 files, extra
// arguments on the command line. Fails the test (and returns nothing) when
// the script does not succeed.
std::vector<std::vector<double>> runOracle(const std::string& script,
                                           const std::vector<std::vector<double>>& inputs,
                                           const std::vector<std::string>& arguments = {});
