// Lowers the process's address-space limit for a scope to what it uses now
// plus some room. Relative to the use of the moment, so that it also holds
// in a sanitizer build, whose shadow memory reserves terabytes at start-up.
#pragma once

#include <cstdint>

#include <sys/resource.h>

class AddressSpaceLimit {
public:
    explicit AddressSpaceLimit(uint64_t room);
    AddressSpaceLimit(const AddressSpaceLimit&) = delete;
    AddressSpaceLimit& operator=(const AddressSpaceLimit&) = delete;
    ~AddressSpaceLimit();

    bool applied() const { return applied_; }

private:
    struct rlimit previous_{};
    bool applied_ = false;
};

// The address space the process has mapped, in bytes.
uint64_t addressSpaceInUse();
// The machine's physical memory, in bytes.
uint64_t physicalMemory();
