// Buffered C streams held so that every path closes them, counted so that
// tests can see no file is left open.
#pragma once

#include <cstdio>
#include <memory>

struct StreamClose {
    void operator()(std::FILE* stream) const;
};

using BufferedFile = std::unique_ptr<std::FILE, StreamClose>;

// fopen with the given mode; empty on failure.
BufferedFile openFile(const char* name, const char* mode);

// Closes now and reports whether everything buffered reached the file.
bool closeFile(BufferedFile& file);

// For descriptor-level files kept elsewhere: one call per open and per close.
void countFileOpened();
void countFileClosed();
