/*
 * Lowers the soft address-space limit for an object's lifetime, measured from the pages mapped
 * now, the first field of /proc/self/statm.
 */
#include "tests/support/address_space_limit.h"

#include <fstream>

#include <unistd.h>

uint64_t addressSpaceInUse()
{
    uint64_t pages = 0;
    std::ifstream("/proc/self/statm") >> pages;
    return pages * static_cast<uint64_t>(::sysconf(_SC_PAGESIZE));
}

uint64_t physicalMemory()
{
    return static_cast<uint64_t>(::sysconf(_SC_PHYS_PAGES)) * static_cast<uint64_t>(::sysconf(_SC_PAGESIZE));
}

AddressSpaceLimit::AddressSpaceLimit(uint64_t room)
{
    if (::getrlimit(RLIMIT_AS, &previous_) != 0)
        return;
    struct rlimit lowered = previous_;
    lowered.rlim_cur = addressSpaceInUse() + room;
    // A soft limit above the hard one is not attempted. Then, or when setrlimit fails, applied_
    // stays false and the destructor restores nothing.
    applied_ = lowered.rlim_cur <= previous_.rlim_max && ::setrlimit(RLIMIT_AS, &lowered) == 0;
}

AddressSpaceLimit::~AddressSpaceLimit()
{
    if (applied_)
        ::setrlimit(RLIMIT_AS, &previous_);
}
