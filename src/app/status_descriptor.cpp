#include <fcntl.h>

#include "app/status_report.h"

namespace status_report {

bool DescriptorOpen(int fd) { return fcntl(fd, F_GETFD) != -1; }

}  // namespace status_report
