#include "app/usage.h"

#include "app/exit_codes.h"
#include "app/version.h"

namespace usage {

namespace {

constexpr char Synopsis[] =
    "Usage: pelu-id [/MONO | /M | INSTALL]\n"
    "       pelu-id --from FILE [--overwrite]\n"
    "       pelu-id --help | --version\n"
    "\n"
    "Asks in a full-screen form for the four lines printed on the identification\n"
    "sheet and stores them as pelu.ID in the current directory (see pelu-id(1)).\n"
    "\n"
    "Parameter (only the first is read; any other is like none):\n"
    "  /MONO, /M     monochrome scheme, no colour test (any case)\n"
    "  INSTALL       colour scheme without the colour test\n"
    "\n"
    "Options:\n"
    "  --from FILE   write pelu.ID from the four lines of FILE (UTF-8, - for\n"
    "                standard input) without a terminal; nothing is drawn\n"
    "  --overwrite   with --from: replace an existing pelu.ID\n"
    "  --help        print this help\n"
    "  --version     print the version\n"
    "\n"
    "Exit codes:\n";

}  // namespace

void PrintHelp(std::FILE* out) {
  std::fputs(Synopsis, out);
  for (const exit_code::Row& row : exit_code::Table) {
    const exit_code::Label label = exit_code::LabelOf(row);
    std::fprintf(out, "  %-9s %.*s\n", label.text.data(), static_cast<int>(row.meaning.size()),
                 row.meaning.data());
  }
}

void PrintVersion(std::FILE* out) { std::fprintf(out, "pelu-id %s\n", ProgramVersion); }

}  // namespace usage
