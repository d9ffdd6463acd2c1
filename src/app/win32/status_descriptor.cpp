#include <io.h>

#include "app/status_report.h"

namespace status_report {

// A C runtime descriptor, as --status-fd names it on Windows too.
bool DescriptorOpen(int fd) { return _get_osfhandle(fd) != -1; }

}  // namespace status_report
