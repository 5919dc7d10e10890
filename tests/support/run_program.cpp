#include "tests/support/run_program.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include "tests/support/run_record.h"
#include "tests/support/temp_dir.h"

extern char** environ;

ProgramOutput runProgram(const std::vector<std::string>& arguments, const std::string& workingDirectory)
{
    const auto record = RunRecord::begin(arguments, workingDirectory);
    TempDir capture;
    const std::string outPath = capture.file("out");
    const std::string errPath = capture.file("err");

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_addopen(&actions, 2, errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (!workingDirectory.empty())
        posix_spawn_file_actions_addchdir_np(&actions, workingDirectory.c_str());

    std::vector<char*> argv;
    for (const auto& a : arguments)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);

    ProgramOutput result;
    pid_t child;
    if (posix_spawn(&child, argv[0], &actions, nullptr, argv.data(), environ) == 0) {
        int status = 0;
        while (::waitpid(child, &status, 0) < 0) {
        }
        if (WIFEXITED(status))
            result.exitCode = WEXITSTATUS(status);
        result.out = readFileText(outPath);
        result.err = readFileText(errPath);
    }
    posix_spawn_file_actions_destroy(&actions);
    if (record)
        record->finish(result);
    return result;
}

ProgramOutput runSigplug(const std::vector<std::string>& arguments, const std::string& workingDirectory)
{
    std::vector<std::string> all{SIGPLUG_RUNNER};
    all.insert(all.end(), arguments.begin(), arguments.end());
    return runProgram(all, workingDirectory);
}
