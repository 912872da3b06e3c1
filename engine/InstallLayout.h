// Where a program finds the files that come with it. An installed program
// looks under its own install prefix (the folder above the `bin` folder it
// was started from, read from /proc/self/exe), so it runs the same from any
// current folder and never reads a build tree; a program in the build's own
// `bin` folder (the programs, tests and benchmarks of a build) uses the
// build's files instead.
#pragma once

#include <string>

namespace eng {

// The running program's file, its links resolved; "" when it cannot be read.
const std::string& programFile();

// The program runs from the build's bin folder (not from an installation).
bool runsFromBuildTree();

// `relative` under the program's install prefix ("share/orblix" gives
// PREFIX/share/orblix); "" when the program's file is unknown.
std::string installedPath(const std::string& relative);

} // namespace eng
