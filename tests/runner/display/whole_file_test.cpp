// Files written whole: what stands at the name decides what is written
// (regular files replaced, links followed, special files refused), the
// user's own files and rights are kept, a full disk is an error that leaves
// the file as it was, and two runners writing one name both tell the truth.
// Runs as root, as CI does: it mounts a small tmpfs, makes device nodes and
// drops to another user for the rights it checks.
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

#include "runner/display/whole_file.h"
#include "tests/support/run_program.h"
#include "tests/support/small_device.h"
#include "tests/support/temp_dir.h"

namespace {

namespace fs = std::filesystem;

struct stat statusOf(const std::string& path)
{
    struct stat status {};
    EXPECT_EQ(::lstat(path.c_str(), &status), 0) << path;
    return status;
}

std::vector<std::string> namesIn(const std::string& folder)
{
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// The error of writeWholeFile, or "" when it wrote.
std::string writeError(const std::string& path, const std::string& text)
{
    std::string error;
    return writeWholeFile(path, text, error) ? std::string() : error;
}

std::string cannotWrite(const std::string& path, const std::string& reason)
{
    return "cannot write \"" + path + "\": " + reason;
}

} // namespace

TEST(WholeFile, ReplacesRegularFilesFollowsLinksAndRefusesTheRest)
{
    TempDir dir;
    ::umask(022);
    const auto at = [&](const char* name) { return dir.file(name); };
    writeFileText(at("kept.svg"), "old");
    ASSERT_EQ(::chmod(at("kept.svg").c_str(), 0640), 0);
    ASSERT_EQ(::chown(at("kept.svg").c_str(), 65534, 65534), 0);
    const ino_t keptInode = statusOf(at("kept.svg")).st_ino;
    writeFileText(at("linked.svg"), "old");
    fs::create_symlink("linked.svg", at("link.svg"));
    fs::create_symlink("link.svg", at("link-to-link.svg"));
    fs::create_symlink("made.svg", at("dangling.svg"));
    writeFileText(at("shared.svg"), "old, longer than what replaces it");
    fs::create_hard_link(at("shared.svg"), at("other-name.svg"));
    const ino_t sharedInode = statusOf(at("shared.svg")).st_ino;
    ASSERT_EQ(::mkfifo(at("fifo.svg").c_str(), 0644), 0);
    ASSERT_EQ(::mknod(at("null.svg").c_str(), S_IFCHR | 0666, ::makedev(1, 3)), 0) << "needs root";
    ASSERT_EQ(::mknod(at("disk.svg").c_str(), S_IFBLK | 0600, ::makedev(7, 0)), 0);
    fs::create_directory(at("folder.svg"));
    writeFileText(at("new.svg.partial"), "the user's own");

    EXPECT_EQ(writeError(at("new.svg"), "new"), "");
    EXPECT_EQ(writeError(at("kept.svg"), "kept"), "");
    EXPECT_EQ(writeError(at("link-to-link.svg"), "through two links"), "");
    EXPECT_EQ(writeError(at("dangling.svg"), "made"), "");
    EXPECT_EQ(writeError(at("other-name.svg"), "shared"), "");
    EXPECT_EQ(writeError(at("fifo.svg"), "x"), cannotWrite(at("fifo.svg"), "not a regular file but a FIFO"));
    EXPECT_EQ(writeError(at("null.svg"), "x"),
              cannotWrite(at("null.svg"), "not a regular file but a character device"));
    EXPECT_EQ(writeError(at("disk.svg"), "x"),
              cannotWrite(at("disk.svg"), "not a regular file but a block device"));
    EXPECT_EQ(writeError(at("folder.svg"), "x"),
              cannotWrite(at("folder.svg"), "not a regular file but a directory"));

    EXPECT_EQ(readFileText(at("new.svg")), "new");
    EXPECT_EQ(statusOf(at("new.svg")).st_mode & 07777, 0644u);
    EXPECT_EQ(readFileText(at("new.svg.partial")), "the user's own");
    // Replaced, with the permissions and owner it had.
    const struct stat kept = statusOf(at("kept.svg"));
    EXPECT_EQ(readFileText(at("kept.svg")), "kept");
    EXPECT_NE(kept.st_ino, keptInode);
    EXPECT_EQ(kept.st_mode & 07777, 0640u);
    EXPECT_EQ(kept.st_uid, 65534u);
    EXPECT_EQ(kept.st_gid, 65534u);
    // The links stay links; the files they name are written.
    EXPECT_TRUE(S_ISLNK(statusOf(at("link.svg")).st_mode));
    EXPECT_TRUE(S_ISLNK(statusOf(at("link-to-link.svg")).st_mode));
    EXPECT_TRUE(S_ISLNK(statusOf(at("dangling.svg")).st_mode));
    EXPECT_EQ(readFileText(at("linked.svg")), "through two links");
    EXPECT_EQ(readFileText(at("made.svg")), "made");
    // Both names of a hard-linked file keep it, written over.
    EXPECT_EQ(readFileText(at("shared.svg")), "shared");
    EXPECT_EQ(statusOf(at("shared.svg")).st_ino, sharedInode);
    EXPECT_EQ(statusOf(at("shared.svg")).st_nlink, 2u);
    // Special files are as they were.
    EXPECT_TRUE(S_ISFIFO(statusOf(at("fifo.svg")).st_mode));
    EXPECT_TRUE(S_ISCHR(statusOf(at("null.svg")).st_mode));
    EXPECT_TRUE(S_ISBLK(statusOf(at("disk.svg")).st_mode));
    EXPECT_TRUE(fs::is_empty(at("folder.svg")));
    // No temporary is left.
    EXPECT_EQ(namesIn(dir.path()),
              (std::vector<std::string>{"dangling.svg", "disk.svg", "fifo.svg", "folder.svg", "kept.svg",
                                        "link-to-link.svg", "link.svg", "linked.svg", "made.svg", "new.svg",
                                        "new.svg.partial", "null.svg", "other-name.svg", "shared.svg"}));
}

// As another user: a file that user may not write is refused as any writer
// of it would be; one it may write in a folder it may not is written in place.
TEST(WholeFile, KeepsToTheRightsOfTheUser)
{
    TempDir dir;
    const std::string folder = dir.file("locked");
    fs::create_directory(folder);
    writeFileText(folder + "/read-only.svg", "old");
    writeFileText(folder + "/writable.svg", "old");
    ASSERT_EQ(::chmod(dir.path().c_str(), 0755), 0);
    ASSERT_EQ(::chmod((folder + "/read-only.svg").c_str(), 0444), 0);
    ASSERT_EQ(::chmod((folder + "/writable.svg").c_str(), 0666), 0);
    ASSERT_EQ(::chmod(folder.c_str(), 0555), 0);
    const ino_t writableInode = statusOf(folder + "/writable.svg").st_ino;

    int channel[2];
    ASSERT_EQ(::pipe(channel), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ::close(channel[0]);
        if (::setgid(65534) != 0 || ::setuid(65534) != 0)
            ::_exit(3);
        std::string report;
        for (const char* name : {"read-only.svg", "writable.svg", "new.svg"})
            report += writeError(folder + "/" + name, "new") + "\n";
        const bool sent =
            ::write(channel[1], report.data(), report.size()) == static_cast<ssize_t>(report.size());
        ::_exit(sent ? 0 : 4);
    }
    ::close(channel[1]);
    std::string report;
    char buffer[512];
    for (ssize_t n; (n = ::read(channel[0], buffer, sizeof buffer)) > 0;)
        report.append(buffer, static_cast<std::size_t>(n));
    ::close(channel[0]);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "needs root to change user: " << status;

    EXPECT_EQ(report, cannotWrite(folder + "/read-only.svg", "Permission denied") + "\n\n" +
                          cannotWrite(folder + "/new.svg", "Permission denied") + "\n");
    EXPECT_EQ(readFileText(folder + "/read-only.svg"), "old");
    EXPECT_EQ(readFileText(folder + "/writable.svg"), "new");
    EXPECT_EQ(statusOf(folder + "/writable.svg").st_ino, writableInode);
    EXPECT_EQ(namesIn(folder), (std::vector<std::string>{"read-only.svg", "writable.svg"}));
}

// On a full disk the write fails, its temporary goes, and the file keeps
// what it held; a file written in place too, its room taken first.
TEST(WholeFile, AFullDiskIsAnErrorAndLeavesTheFileAsItWas)
{
    SmallDevice small(64 * 1024);
    ASSERT_TRUE(small.mounted()) << small.why();
    std::string folder = small.file("");
    folder.pop_back(); // the device's own folder
    writeFileText(folder + "/old.svg", "old");
    writeFileText(folder + "/shared.svg", "old");
    fs::create_hard_link(folder + "/shared.svg", folder + "/other-name.svg");
    const std::string picture(200000, 'x');

    EXPECT_EQ(writeError(folder + "/old.svg", picture),
              cannotWrite(folder + "/old.svg", "No space left on device"));
    EXPECT_EQ(writeError(folder + "/shared.svg", picture),
              cannotWrite(folder + "/shared.svg", "No space left on device"));
    EXPECT_EQ(writeError(folder + "/new.svg", picture),
              cannotWrite(folder + "/new.svg", "No space left on device"));
    EXPECT_EQ(readFileText(folder + "/old.svg"), "old");
    EXPECT_EQ(readFileText(folder + "/shared.svg"), "old");
    EXPECT_EQ(namesIn(folder), (std::vector<std::string>{"old.svg", "other-name.svg", "shared.svg"}));
}

// Two runners plot to one name at once, round after round: both succeed,
// and the file is always one of the two pictures, whole.
TEST(WholeFile, TwoRunnersPlottingToOneNameEachReplaceItWhole)
{
    TempDir dir;
    const std::string plot = "plot(\\\"%s\\\", [1; 2; 3], [3; 1; 2], \\\"%s\\\")";
    const auto sheet = [&](const char* file, const char* title) {
        char text[200];
        std::snprintf(text, sizeof text, plot.c_str(), file, title);
        return std::string("'") + SIGPLUG_RUNNER + "' -e \"" + text + "\"";
    };
    const std::string script =
        sheet("a.svg", "A") + " && " + sheet("b.svg", "B") +
        " || exit 1\n"
        "for round in $(seq 40); do\n"
        "  " +
        sheet("p.svg", "A") +
        " & a=$!\n"
        "  " +
        sheet("p.svg", "B") +
        " & b=$!\n"
        "  wait $a || echo \"round $round: A failed\"\n"
        "  wait $b || echo \"round $round: B failed\"\n"
        "  cmp -s p.svg a.svg || cmp -s p.svg b.svg || echo \"round $round: torn\"\n"
        "  [ \"$(ls)\" = \"$(printf 'a.svg\\nb.svg\\np.svg')\" ] || echo \"round $round: $(ls)\"\n"
        "done\n";
    const ProgramOutput run = runProgram({"/bin/sh", "-c", script}, dir.path());
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err, "");
}
