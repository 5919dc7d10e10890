// A file system of its own, a tmpfs of a few pages mounted in a fresh folder
// for one test and unmounted after it, so that writes meet a device that is
// really full. Mounting needs root, as CI has it: without it mounted() is
// false and why() says so, and the test fails instead of passing unchecked.
#pragma once

#include <cstdint>
#include <string>

#include "tests/support/temp_dir.h"

class SmallDevice {
public:
    explicit SmallDevice(uint64_t bytes);
    SmallDevice(const SmallDevice&) = delete;
    SmallDevice& operator=(const SmallDevice&) = delete;
    ~SmallDevice();

    bool mounted() const { return mounted_; }
    const std::string& why() const { return why_; }
    // path/name on the device
    std::string file(const std::string& name) const;
    // Takes every free page but room bytes' worth with a file of its own;
    // false when it cannot.
    bool fillLeaving(uint64_t room);
    // Gives the pages of fillLeaving back.
    void empty();

private:
    TempDir dir_;
    std::string path_;
    bool mounted_ = false;
    std::string why_;
};
