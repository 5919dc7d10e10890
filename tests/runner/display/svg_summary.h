// A chart read back through svg_summary.py, which fails on a file that is
// not well-formed XML or has a coordinate that is not a finite number inside
// the picture: what the chart tests check of it.
#pragma once

#include <string>
#include <utility>
#include <vector>

struct PathSummary {
    std::string stroke;
    int runs = 0, points = 0;
    double xMin = 0, xMax = 0, yMin = 0, yMax = 0;
};

struct SvgSummary {
    double frameX = 0, frameY = 0, frameWidth = 0, frameHeight = 0;
    std::vector<PathSummary> paths;
    std::vector<std::pair<std::string, int>> markers; // fill, count
    std::vector<std::string> texts;
    bool inFrame(const PathSummary& p) const
    {
        return p.xMin >= frameX - 0.01 && p.xMax <= frameX + frameWidth + 0.01 && p.yMin >= frameY - 0.01 &&
               p.yMax <= frameY + frameHeight + 0.01;
    }
};

SvgSummary readBack(const std::string& svg);

bool contains(const std::vector<std::string>& texts, const std::string& text);
