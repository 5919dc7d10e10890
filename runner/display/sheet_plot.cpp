/*
 * Turns the argument list of a plot call into a LineChart, renders it as SVG and writes it to the
 * named file. plotToFile first finds where the trailing settings begin, since the number of
 * arguments before them decides what each one means. It then fills the chart in a fixed order: the
 * series from Y, the x values, the texts, the names and the settings, because later steps check
 * themselves against earlier ones. The helpers return false with a message in error, and the first
 * failure ends the call before anything is written.
 */
#include "runner/display/sheet_plot.h"

#include <cmath>
#include <cstring>
#include <optional>

#include "runner/display/svg_plot.h"
#include "runner/display/whole_file.h"
#include "runner/language/builtin_support.h"
#include "runner/language/name_suggestion.h"
#include "runner/language/value_text.h"

namespace {

bool plotFilesAllowed = true;

// The values of a real vector, or false when value is not one.
bool vectorValues(const Value& value, std::vector<double>& values)
{
    // Both refusals come before the resize, so values is left untouched when the answer is false.
    if (!value.isMatrix() || value.matrix().isComplex())
        return false;
    const HostMatrix& m = value.matrix();
    if (m.rows() != 1 && m.cols() != 1)
        return false;
    // One of the two dimensions is 1 here, so the product is the vector's length.
    const int32_t n = m.rows() * m.cols();
    values.resize(static_cast<std::size_t>(n));
    for (int32_t k = 0; k < n; ++k)
        values[static_cast<std::size_t>(k)] = m.rows() == 1 ? m.at(0, k).real() : m.at(k, 0).real();
    return true;
}

// Appends one series per line to draw. All of them get the same length, which plotToFile relies on
// when it measures only the first.
bool columns(std::string_view name, const Value& y, LineChart& chart, std::string& error)
{
    if (!y.isMatrix())
        return builtinError(name, std::string("Y must be a matrix, got ") + describeKind(y), error);
    const HostMatrix& m = y.matrix();
    if (m.isComplex())
        return builtinError(name, "Y is complex; plot re(Y), im(Y) or abs(Y)", error);
    // A row vector is one line along its columns: a 1 x 100 matrix gives one series of 100 points,
    // not 100 series of one point. It is handled before the column limit, which would otherwise
    // refuse long rows.
    if (m.rows() == 1) {
        chart.series.emplace_back();
        // The result can be ignored because the checks above already established a real matrix
        // with one row.
        vectorValues(y, chart.series.back());
        return true;
    }
    if (static_cast<std::size_t>(m.cols()) > maxChartSeries)
        return builtinError(name,
                            "Y has " + std::to_string(m.cols()) + " columns; one plot draws at most " +
                                std::to_string(maxChartSeries),
                            error);
    for (int32_t c = 0; c < m.cols(); ++c) {
        chart.series.emplace_back(static_cast<std::size_t>(m.rows()));
        for (int32_t r = 0; r < m.rows(); ++r)
            chart.series.back()[static_cast<std::size_t>(r)] = m.at(r, c).real();
    }
    return true;
}

bool text(std::string_view name, const Value& value, const char* what, std::string& into, std::string& error)
{
    if (!value.isString())
        return builtinError(name, std::string(what) + " must be a string, got " + describeKind(value), error);
    into = value.string();
    return true;
}

// Needs the series in place, since the names are counted against them. Empty pieces count as
// names: "a;;b" gives three, and a trailing ';' adds an empty one.
bool legend(std::string_view name, const std::string& text, LineChart& chart, std::string& error)
{
    std::size_t start = 0;
    for (;;) {
        const std::size_t end = text.find(';', start);
        // Without a further ';' the length is npos, which makes substr take the rest of the text.
        chart.names.push_back(text.substr(start, end == std::string::npos ? end : end - start));
        if (end == std::string::npos)
            break;
        start = end + 1;
    }
    if (chart.names.size() == chart.series.size())
        return true;
    const std::size_t names = chart.names.size();
    return builtinError(name,
                        "the legend has " + std::to_string(names) + (names == 1 ? " name" : " names") +
                            " for " + std::to_string(chart.series.size()) + " lines",
                        error);
}

// The settings after the positional arguments, as name and value pairs.
constexpr std::string_view settingNames[] = {"xlim", "ylim", "logx", "logy", "marker"};

// Where the settings start: at the first name of one followed by a value
// that is not a string, which no positional argument is.
std::size_t settingsStart(const std::vector<Value>& arguments)
{
    // Starts at 2 because the file name and the first data argument are never settings. In (file,
    // X, Y, "t", "logy", 1) index 3 is passed over, as a string follows it, and index 4 is the
    // start.
    for (std::size_t k = 2; k + 1 < arguments.size(); ++k)
        if (arguments[k].isString() && !arguments[k + 1].isString())
            return k;
    return arguments.size();
}

bool limits(std::string_view name, const std::string& setting, const Value& value, bool log,
            std::optional<AxisLimits>& into, std::string& error)
{
    std::vector<double> ends;
    // The length is tested before the ends are read. The last test also refuses equal ends, which
    // would leave the axis no extent.
    if (!vectorValues(value, ends) || ends.size() != 2 || !std::isfinite(ends[0]) ||
        !std::isfinite(ends[1]) || !(ends[0] < ends[1]))
        return builtinError(name, setting + " must be [lo, hi], finite with lo < hi", error);
    // Testing the lower end is enough, as the upper one is already known to be larger: [0, 10] is
    // refused, [0.1, 10] accepted.
    if (log && !(ends[0] > 0))
        return builtinError(name, setting + " must be above 0 on a log axis", error);
    into = AxisLimits{ends[0], ends[1]};
    return true;
}

bool flag(std::string_view name, const std::string& setting, const Value& value, bool& into,
          std::string& error)
{
    if (!value.isScalar() || (value.scalar() != Complex(0) && value.scalar() != Complex(1)))
        return builtinError(name, setting + " must be 0 or 1", error);
    into = value.scalar() == Complex(1);
    return true;
}

// Reads name and value pairs from start on. When a name is repeated the last pair wins; an earlier
// xlim or ylim is then not even checked, whereas every flag is checked as it is met.
bool settings(std::string_view name, const std::vector<Value>& arguments, std::size_t start, LineChart& chart,
              std::string& error)
{
    // These point into arguments, which outlives the call, so the limits can wait until the loop
    // has seen logx and logy.
    const Value* xLimits = nullptr;
    const Value* yLimits = nullptr;
    for (std::size_t k = start; k < arguments.size(); k += 2) {
        if (!arguments[k].isString())
            return builtinError(
                name, std::string("a setting's name must be a string, got ") + describeKind(arguments[k]),
                error);
        const std::string& setting = arguments[k].string();
        // Must precede the read of arguments[k + 1], which would run past the end for a name
        // without a value.
        if (k + 1 == arguments.size())
            return builtinError(name, "the setting " + setting + " has no value", error);
        const Value& value = arguments[k + 1];
        bool on = false;
        if (setting == "xlim")
            xLimits = &value;
        else if (setting == "ylim")
            yLimits = &value;
        else if (setting == "logx" || setting == "logy" || setting == "marker") {
            if (!flag(name, setting, value, on, error))
                return false;
            // Without this setting chart.markers keeps its initial value, so the choice has three
            // states rather than two.
            if (setting == "marker")
                chart.markers = on ? Markers::On : Markers::Off;
            else
                (setting == "logx" ? chart.logX : chart.logY) = on;
        } else {
            const std::string near = nearestName(setting, settingNames);
            return builtinError(name,
                                "unknown setting " + quoteString(setting) +
                                    (near.empty() ? "; the settings are xlim, ylim, logx, logy and marker"
                                                  : "; did you mean " + near + "?"),
                                error);
        }
    }
    // Checked once the axes' kinds are known, whatever the order given.
    return (xLimits == nullptr || limits(name, "xlim", *xLimits, chart.logX, chart.xLimits, error)) &&
           (yLimits == nullptr || limits(name, "ylim", *yLimits, chart.logY, chart.yLimits, error));
}

} // namespace

void allowPlotFiles(bool allowed) { plotFilesAllowed = allowed; }

bool plotToFile(std::string_view name, const std::vector<Value>& arguments, Value& result, std::string& error)
{
    const std::size_t count = settingsStart(arguments);
    // The count of 5 is left out because the x and y labels come only as a pair; 7 adds the legend
    // to them.
    if (count != 2 && count != 3 && count != 4 && count != 6 && count != 7)
        return builtinError(name,
                            std::string("takes 2, 3, 4, 6 or 7 arguments") +
                                (count < arguments.size() ? " before its settings" : "") + ", got " +
                                std::to_string(count),
                            error);
    std::string file;
    if (!text(name, arguments[0], "the file name", file, error))
        return false;
    // C-style file functions end a path at its first NUL, so a name containing one could denote a
    // different file from the string returned.
    if (file.empty() || std::memchr(file.data(), '\0', file.size()) != nullptr)
        return builtinError(name, "the file name must be a path without NUL bytes", error);

    LineChart chart;
    // With two positional arguments the second is Y; with more, X takes that place and Y moves to
    // the third.
    const Value& y = count == 2 ? arguments[1] : arguments[2];
    if (!columns(name, y, chart, error))
        return false;
    const std::size_t points = chart.series[0].size();
    if (count == 2) {
        // Row indices count from 0, so three points lie at x = 0, 1 and 2.
        for (std::size_t k = 0; k < points; ++k)
            chart.x.push_back(static_cast<double>(k));
    } else if (!vectorValues(arguments[1], chart.x)) {
        return builtinError(name, std::string("X must be a real vector, got ") + describeKind(arguments[1]),
                            error);
    } else if (chart.x.size() != points) {
        return builtinError(
            name, "X has " + std::to_string(chart.x.size()) + " points, Y has " + std::to_string(points),
            error);
    }
    // The short-circuiting counts keep each index within the positional arguments, so a setting is
    // never taken for a title or label.
    if ((count >= 4 && !text(name, arguments[3], "the title", chart.title, error)) ||
        (count >= 6 && (!text(name, arguments[4], "the x label", chart.xLabel, error) ||
                        !text(name, arguments[5], "the y label", chart.yLabel, error))))
        return false;
    if (count == 7) {
        std::string names;
        if (!text(name, arguments[6], "the legend", names, error) || !legend(name, names, chart, error))
            return false;
    } else {
        // Gives one name per series, as a legend must, numbered from 0 like the column in the
        // error message below.
        for (std::size_t s = 0; s < chart.series.size(); ++s)
            chart.names.push_back("column " + std::to_string(s));
    }
    if (!settings(name, arguments, count, chart, error))
        return false;
    // Each series needs at least one point that can be drawn; its other points may be unusable.
    // With logy, a column 0, 5 passes and 0, -1 fails. This has to follow settings(), which
    // decides whether the axes are logarithmic. The axis limits play no part in it.
    for (std::size_t s = 0; s < chart.series.size(); ++s) {
        bool drawn = false;
        for (std::size_t k = 0; k < points && !drawn; ++k) {
            const double x = chart.x[k], y = chart.series[s][k];
            drawn = std::isfinite(x) && std::isfinite(y) && (!chart.logX || x > 0) && (!chart.logY || y > 0);
        }
        if (!drawn)
            return builtinError(
                name,
                (chart.series.size() == 1 ? std::string("Y") : "column " + std::to_string(s) + " of Y") +
                    (chart.logX || chart.logY ? " has no finite point above 0 for the log axis"
                                              : " has no finite point"),
                error);
    }
    std::string reason;
    // Tested after all argument checks, so a faulty call gives the same message whether or not
    // file output is on.
    if (!plotFilesAllowed)
        return builtinError(name, "writing files is turned off", error);
    if (!writeWholeFile(file, renderSvg(chart), reason))
        return builtinError(name, reason, error);
    // Assigned only after the write has succeeded; on a failure result keeps the value the caller
    // gave it.
    result = file;
    return true;
}
