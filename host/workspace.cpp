/*
 * Takes a list of arrays in order and gives each block to its holder at once, so a refusal midway
 * leaves nothing for this code to release.
 */
#include "host/workspace.h"

bool WorkspaceArray::take() const
{
    void* block = takeWorkingMemory(count_, elementSize_);
    if (block == nullptr)
        return false;
    keep_(holder_, block);
    return true;
}

ErrorCode takeWorkspace(std::initializer_list<WorkspaceArray> arrays, std::size_t* refused)
{
    std::size_t position = 0;
    for (const WorkspaceArray& array : arrays) {
        if (array.wanted() && !array.take()) {
            if (refused != nullptr)
                *refused = position;
            return InsufficientMemory;
        }
        // Unwanted arrays are counted too: if the first is unwanted and the second refused,
        // refused receives 1.
        ++position;
    }
    return Success;
}
