#include "runner/display/whole_file.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>

#include "runner/display/whole_file_system.h"
#include "runner/language/value_text.h"

namespace {

bool refuse(const std::string& path, const std::string& reason, std::string& error)
{
    error = "cannot write " + quoteString(path) + ": " + reason;
    return false;
}

// Names that no other writer picks: the process, a count within it and the
// time, mixed (splitmix64); a name taken by anyone else only costs a retry.
std::string temporaryName(const std::string& target)
{
    static std::atomic<uint64_t> count{0};
    uint64_t z = processNumber() * 0x9e3779b97f4a7c15u + ++count * 0xbf58476d1ce4e5b9u +
                 static_cast<uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count());
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9u;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebu;
    z ^= z >> 31;
    char tag[24];
    std::snprintf(tag, sizeof tag, ".%012llx.partial", static_cast<unsigned long long>(z >> 16));
    // The target's own name may already be as long as a name can be.
    const std::size_t slash = target.find_last_of("/\\");
    const std::size_t nameStart = slash == std::string::npos ? 0 : slash + 1;
    const std::size_t longestKept = 200;
    return target.substr(0, nameStart + std::min(target.size() - nameStart, longestKept)) + tag;
}

// Writes text to the new file, then puts it in the target's place; on
// failure the new file goes, and the target is as it was.
bool replaceThrough(SystemFile& file, const std::string& temporary, WriteTarget& target,
                    std::string_view text, std::string& reason)
{
    if (file.writeAll(text, reason) && keepAttributes(target, file, reason) && file.finish(reason)) {
        target.file.close(); // a file open here could not be replaced on Windows
        if (replaceFile(temporary, target.path, reason))
            return true;
    }
    file.close();
    removeFile(temporary);
    return false;
}

} // namespace

bool writeWholeFile(const std::string& path, std::string_view text, std::string& error)
{
    WriteTarget target;
    std::string reason;
    if (!findWriteTarget(path, target, reason))
        return refuse(path, reason, error);
    if (target.linked)
        return overwriteInPlace(target, text, reason) || refuse(path, reason, error);

    constexpr int attempts = 100;
    for (int attempt = 0; attempt < attempts; ++attempt) {
        const std::string temporary = temporaryName(target.path);
        SystemFile file;
        switch (createExclusive(temporary, target, file, reason)) {
        case Creation::NameTaken:
            continue;
        case Creation::FolderRefuses:
            // The file itself may still be written, as any writer of it would.
            return (target.exists && overwriteInPlace(target, text, reason)) || refuse(path, reason, error);
        case Creation::Failed:
            return refuse(path, reason, error);
        case Creation::Created:
            break;
        }
        return replaceThrough(file, temporary, target, text, reason) || refuse(path, reason, error);
    }
    return refuse(path, "no free name for a temporary beside it", error);
}
