// Writes a file whole or not at all. The text goes to a temporary of its
// own beside the file (a new name, created exclusively, so that no other
// writer shares it and no file of the user's is touched), which then takes
// the file's place in one step with the file's permission bits; a reader
// sees the old file or the new one, never a part. Two writers of one name
// each replace it whole, the last one's staying.
// - A symbolic link is followed: the file it names is written.
// - Only a regular file is replaced: a folder, a device, a FIFO or a socket
//   is refused and left as it is.
// - A file that may not be written is refused as any writer of it would be.
// - A file with other names (hard links), or in a folder that takes no new
//   file, is written over in place, so that every name keeps it: room is
//   taken first, so that a full disk leaves it as it was.
#pragma once

#include <string>
#include <string_view>

// False with the reason in error ("cannot write "PATH": REASON").
bool writeWholeFile(const std::string& path, std::string_view text, std::string& error);
