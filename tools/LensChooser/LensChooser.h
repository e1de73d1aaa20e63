#pragma once
// LensChooser: the desktop's program for ".lkz" files. It reads the channel type codes of the
// file and starts the viewer that can show them: Curvex when every channel is temperature (13),
// humidity (208, 209) or atmospheric pressure (65), else the outside graph program ChartKit,
// either from the chooser's own folder. It has no window; the exit code tells the outcome
// (a shell sees -1 to -4 as 255 to 252).
#include <string>
#include <string_view>
#include <vector>

enum LensChooserResult {
    kViewerStarted = 0,
    kNoArgument = -1,     // no command line to take a path from
    kNotLkz = -2,         // the path does not end in ".lkz" (any case)
    kUnreadable = -3,     // the file cannot be read as XML (missing, unreadable, too large)
    kViewerMissing = -4,  // the chosen viewer could not be started
};

enum class Viewer { None = -1, Curvex = 1, ChartKit = 2 };

// Files larger than the lkz reader takes are not looked at.
inline constexpr unsigned long long kMaxLkzBytes = 256ull << 20;

// The path's last four characters are ".lkz" in any case; a shorter path is not.
bool HasLkzExtension(std::string_view path);

// The decimal value of the text of every element named "type", in document order; false when
// the file cannot be opened or the reader set up. A parse error part-way, and a DOCTYPE (no
// recorded-data file has one), end the scan with the codes read so far.
bool CollectTypeCodes(const std::string& path, std::vector<int>& codes);

// Curvex when every code is one it draws (no code at all included), ChartKit at the first that
// is not; None when the codes cannot be collected.
Viewer ChooseViewer(const std::string& path);

// Starts the viewer from `folder` with the path as its one argument and `folder` as working
// folder: kViewerStarted or kViewerMissing.
int StartViewer(Viewer viewer, const std::string& folder, const std::string& path);

// The program: argv as main received it; only the first argument counts. The viewer is given
// the path made absolute.
int LensChooserMain(int argc, const char* const* argv, const std::string& programDir);
