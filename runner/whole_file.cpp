/*
 * Writes the text to path plus ".partial", closes it and only then renames it over path; each
 * failure goes through refuse, which fills error and returns false.
 */
#include "runner/whole_file.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <system_error>

#include "runner/value_display.h"

namespace {

bool refuse(const std::string& path, const std::string& reason, std::string& error)
{
    error = "cannot write " + quoteString(path) + ": " + reason;
    return false;
}

} // namespace

bool writeWholeFile(const std::string& path, std::string_view text, std::string& error)
{
    const std::string temporary = path + ".partial";
    // Cleared so that a code left by an earlier call is not reported as the reason.
    errno = 0;
    std::FILE* file = std::fopen(temporary.c_str(), "wb");
    if (file == nullptr)
        return refuse(path, errno != 0 ? std::strerror(errno) : "cannot create it", error);
    const bool written = std::fwrite(text.data(), 1, text.size(), file) == text.size();
    const int writeErrno = errno;
    // Buffered bytes may be written only here, so a full disk can show up after fwrite succeeded.
    // The close also runs after a failed write, to release the file before it is removed.
    const bool closed = std::fclose(file) == 0;
    if (!written || !closed) {
        const int reason = errno != 0 ? errno : writeErrno;
        std::error_code ignored;
        std::filesystem::remove(temporary, ignored);
        return refuse(path, reason != 0 ? std::strerror(reason) : "the write failed", error);
    }
    // Replaces an existing file on every platform, unlike std::rename on Windows.
    std::error_code failed;
    std::filesystem::rename(temporary, path, failed);
    if (failed) {
        std::error_code ignored;
        std::filesystem::remove(temporary, ignored);
        return refuse(path, failed.message(), error);
    }
    return true;
}
