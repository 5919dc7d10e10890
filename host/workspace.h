// A call's working storage, taken in one step through the working-memory
// funnel. The caller lists its holders with their sizes in the order they
// are taken; the first refusal ends the step with InsufficientMemory and the
// arrays after it are not asked for, while those already taken stay with
// their holders, which release them on every path; the call's note says what
// was refused. The k-th wanted array of the list is so the k-th allocation,
// the one a test's armed failure hits.
#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>

#include "host/call_note.h"
#include "host/error_code.h"
#include "host/working_memory.h"

// One array of a workspace: its holder and its count of zero-filled values
// (a negative count is refused). An array that is not wanted is not asked
// for and leaves its holder empty.
class WorkspaceArray {
public:
    template <class T>
    WorkspaceArray(WorkingArray<T>& holder, int64_t count, bool wanted = true)
        : holder_(&holder), count_(count), elementSize_(sizeof(T)), wanted_(wanted), keep_(&keep<T>)
    {
    }

    bool wanted() const { return wanted_; }

    // Asks the funnel for the block; false when it refuses.
    bool take() const
    {
        void* block = takeWorkingMemory(count_, elementSize_);
        if (block == nullptr)
            return false;
        keep_(holder_, block);
        return true;
    }

    // The call's note of a refusal: how much was asked for.
    ErrorCode explainRefusal() const
    {
        return explain(InsufficientMemory, "working memory for ", count_, " values of ", elementSize_,
                       " bytes could not be had");
    }

private:
    template <class T> static void keep(void* holder, void* block)
    {
        static_cast<WorkingArray<T>*>(holder)->reset(static_cast<T*>(block));
    }

    void* holder_;
    int64_t count_;
    std::size_t elementSize_;
    bool wanted_;
    void (*keep_)(void* holder, void* block);
};

// Takes the wanted arrays in the order listed. On a refusal, refused (when
// given) receives the refused array's position in the list.
inline ErrorCode takeWorkspace(std::initializer_list<WorkspaceArray> arrays, std::size_t* refused = nullptr)
{
    std::size_t position = 0;
    for (const WorkspaceArray& array : arrays) {
        if (array.wanted() && !array.take()) {
            if (refused != nullptr)
                *refused = position;
            return array.explainRefusal();
        }
        ++position;
    }
    return Success;
}
