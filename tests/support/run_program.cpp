/*
 * Runs a program to its end and returns its exit code with what it wrote to both output streams.
 * The public functions differ only in the runner put in front and in whether input is given; all
 * end in run. The streams are files in a temporary directory and not pipes, so a child with much
 * output cannot block on a full pipe while the parent waits.
 */
#include "tests/support/run_program.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include "tests/support/run_record.h"
#include "tests/support/temp_dir.h"

// POSIX leaves this declaration to the program; the child inherits the environment through it.
extern char** environ;

namespace {

ProgramOutput run(const std::vector<std::string>& arguments, const std::string* input,
                  const std::string& workingDirectory)
{
    const auto record = RunRecord::begin(arguments, input, workingDirectory);
    TempDir capture;
    const std::string outPath = capture.file("out");
    const std::string errPath = capture.file("err");
    // No input reads as end of file at once. An empty string differs only in that a real, empty
    // file is opened.
    const std::string inPath = input != nullptr ? capture.file("in") : "/dev/null";
    if (input != nullptr)
        writeFileText(inPath, *input);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The child carries out these actions in the order added, so the files are opened before the
    // directory changes.
    posix_spawn_file_actions_addopen(&actions, 0, inPath.c_str(), O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_addopen(&actions, 2, errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (!workingDirectory.empty())
        posix_spawn_file_actions_addchdir_np(&actions, workingDirectory.c_str());

    std::vector<char*> argv;
    // The pointers borrow from arguments, which outlives the spawn; the cast only meets the char*
    // signature.
    for (const auto& a : arguments)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);

    ProgramOutput result;
    pid_t child;
    // posix_spawn does not search PATH, so the first argument must be a path, and arguments must
    // not be empty.
    if (posix_spawn(&child, argv[0], &actions, nullptr, argv.data(), environ) == 0) {
        int status = 0;
        // A signal can interrupt the wait, which is then repeated.
        while (::waitpid(child, &status, 0) < 0) {
        }
        // A child ended by a signal has no exit status, and exitCode keeps its initial value.
        if (WIFEXITED(status))
            result.exitCode = WEXITSTATUS(status);
        // Read after the wait, when the child has written everything.
        result.out = readFileText(outPath);
        result.err = readFileText(errPath);
    }
    posix_spawn_file_actions_destroy(&actions);
    // Reached after a failed spawn too, so the record is finished either way.
    if (record)
        record->finish(result);
    return result;
}

std::vector<std::string> sigplugCommand(const std::vector<std::string>& arguments)
{
    std::vector<std::string> all{SIGPLUG_RUNNER};
    all.insert(all.end(), arguments.begin(), arguments.end());
    return all;
}

} // namespace

ProgramOutput runProgram(const std::vector<std::string>& arguments, const std::string& workingDirectory)
{
    return run(arguments, nullptr, workingDirectory);
}

ProgramOutput runProgramWithInput(const std::vector<std::string>& arguments, const std::string& input,
                                  const std::string& workingDirectory)
{
    return run(arguments, &input, workingDirectory);
}

ProgramOutput runSigplug(const std::vector<std::string>& arguments, const std::string& workingDirectory)
{
    return runProgram(sigplugCommand(arguments), workingDirectory);
}

ProgramOutput runSigplugWithInput(const std::vector<std::string>& arguments, const std::string& input,
                                  const std::string& workingDirectory)
{
    return runProgramWithInput(sigplugCommand(arguments), input, workingDirectory);
}
