/*
 * Turns a blank-separated line into the null-terminated argument vector that designFilter takes,
 * runs it on one static record, and returns the result together with the text written to standard
 * error.
 */
#include "tests/filter/designer/designer_run.h"

#include <sstream>

#include <gtest/gtest.h>

DesignerState& designerRecord()
{
    static DesignerState record;
    return record;
}

std::vector<std::string> splitElements(const std::string& line)
{
    std::vector<std::string> elements;
    std::istringstream in(line);
    for (std::string element; in >> element;)
        elements.push_back(element);
    return elements;
}

DesignerRun runDesigner(const std::string& line)
{
    std::vector<std::string> elements = splitElements(line);
    elements.insert(elements.begin(), "vorkel");
    std::vector<const char*> vector;
    // These pointers refer into the strings of elements, so that vector must stay unchanged until
    // designFilter has returned.
    for (const auto& e : elements)
        vector.push_back(e.c_str());
    vector.push_back(nullptr);
    DesignerRun run;
    testing::internal::CaptureStderr();
    run.result = designFilter(vector.data(), designerRecord());
    run.err = testing::internal::GetCapturedStderr();
    return run;
}
