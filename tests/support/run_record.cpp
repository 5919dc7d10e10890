/*
 * Stores one program run as a folder of plain files that a later run can be fed from and compared
 * with. begin() names the folder, copies the live temporary directories under before/ and writes
 * the input and command line. After the program has run, finish() copies the same directories
 * under after/ and adds the output and status. The directory list taken in begin() links the two
 * halves, so before/0 and after/0 show the same folder.
 */
#include "tests/support/run_record.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include <gtest/gtest.h>
#include <unistd.h>

#include "tests/support/temp_dir.h"

namespace fs = std::filesystem;

namespace {

// Any byte outside printable ASCII as \u00XX: the reader gets every byte back.
std::string jsonString(const std::string& text)
{
    std::string out = "\"";
    // Unsigned, since a negative char would be widened with its sign and print as ffffffc3 instead
    // of 00c3.
    for (const unsigned char c : text) {
        if (c == '"' || c == '\\') {
            out += '\\';
            out += static_cast<char>(c);
        } else if (c < 0x20 || c > 0x7e) {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\u%04x", c);
            out += escaped;
        } else {
            out += static_cast<char>(c);
        }
    }
    return out + "\"";
}

std::string jsonList(const std::vector<std::string>& items)
{
    std::string out = "[";
    for (std::size_t k = 0; k < items.size(); ++k)
        out += (k ? ", " : "") + jsonString(items[k]);
    return out + "]";
}

std::string currentTest()
{
    // Null while no test is running; the record then carries an empty test name.
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    return info == nullptr ? "" : std::string(info->test_suite_name()) + "." + info->name();
}

// A copy that keeps holes: the suite makes sparse files of several GiB.
void copyFolder(const std::string& from, const std::string& to)
{
    // The target must exist first: "/." makes cp put the folder's contents, hidden files included,
    // straight into it.
    fs::create_directories(to);
    const std::string command = "cp -a --sparse=always '" + from + "/.' '" + to + "'";
    if (std::system(command.c_str()) != 0)
        throw std::runtime_error("cannot copy " + from);
}

} // namespace

std::unique_ptr<RunRecord> RunRecord::begin(const std::vector<std::string>& arguments, const std::string* input,
                                            const std::string& workingDirectory)
{
    const char* root = std::getenv("SIGPLUG_RECORD_RUNS");
    if (root == nullptr || *root == '\0')
        return nullptr;
    // The process id keeps test processes running side by side apart, the counter the runs within
    // one process.
    static std::atomic<int> counter = 0;
    auto record = std::make_unique<RunRecord>();
    record->folder_ = std::string(root) + "/" + std::to_string(::getpid()) + "-" + std::to_string(counter++);
    record->dirs_ = liveTempDirs();
    fs::create_directories(record->folder_);
    for (std::size_t k = 0; k < record->dirs_.size(); ++k)
        copyFolder(record->dirs_[k], record->folder_ + "/before/" + std::to_string(k));

    // Without standard input no file is written, which keeps null apart from an empty text.
    if (input != nullptr)
        writeFileText(record->folder_ + "/in", *input);
    const std::string cwd = workingDirectory.empty() ? fs::current_path().string() : workingDirectory;
    writeFileText(record->folder_ + "/run.json", "{\"test\": " + jsonString(currentTest()) +
                                                     ",\n \"arguments\": " + jsonList(arguments) +
                                                     ",\n \"cwd\": " + jsonString(cwd) +
                                                     ",\n \"dirs\": " + jsonList(record->dirs_) + "}\n");
    return record;
}

void RunRecord::finish(const ProgramOutput& output)
{
    // The directories must still exist here, as a failed copy throws.
    for (std::size_t k = 0; k < dirs_.size(); ++k)
        copyFolder(dirs_[k], folder_ + "/after/" + std::to_string(k));
    writeFileText(folder_ + "/out", output.out);
    writeFileText(folder_ + "/err", output.err);
    writeFileText(folder_ + "/status", std::to_string(output.exitCode) + "\n");
}
