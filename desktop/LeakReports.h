// Under AddressSanitizer: the system's graphics libraries (EGL, GL and the
// Mesa driver that SDL loads for its window) are kept loaded to the end of
// the process. SDL and Mesa unload them when the window closes, and a leak
// inside a library that is gone is reported without a name, so it could
// not be told apart from ours nor suppressed by the library's name (see
// desktop/SanitizerDefaults.cpp). In other builds this does nothing.
#pragma once

void keepGraphicsLibrariesForLeakReports();
