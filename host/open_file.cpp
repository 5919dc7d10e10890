/*
 * Opens and closes buffered C streams while keeping one count of open files, which
 * descriptor-level files share through the two counting functions.
 */
#include "host/open_file.h"

#include "host/testing_hooks.h"

namespace {
int64_t openFiles = 0;
}

void countFileOpened() { ++openFiles; }
void countFileClosed() { --openFiles; }

void StreamClose::operator()(std::FILE* stream) const
{
    std::fclose(stream);
    countFileClosed();
}

BufferedFile openFile(const char* name, const char* mode)
{
    std::FILE* stream = std::fopen(name, mode);
    if (stream != nullptr)
        countFileOpened();
    return BufferedFile(stream);
}

bool closeFile(BufferedFile& file)
{
    // Releasing first leaves the caller's pointer empty, so StreamClose cannot close the stream
    // again.
    std::FILE* stream = file.release();
    if (stream == nullptr)
        return true;
    const bool flushed = std::fclose(stream) == 0;
    countFileClosed();
    return flushed;
}

extern "C" int64_t sigplugOpenFiles(void) { return openFiles; }
