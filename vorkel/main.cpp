// vorkel: the filter designer on its own. Prints the designed recurrence
// and exits 0, or leaves the designer's messages on standard error and
// exits 1.
#include <cstdio>

#include "filter/designer/design_filter.h"
#include "filter/recurrence_log.h"

int main(int, char** argv)
{
    const DesignResult* design = designFilter(argv);
    if (design == nullptr)
        return 1;
    writeRecurrence(*design, stdout);
    return std::fflush(stdout) == 0 ? 0 : 1;
}
