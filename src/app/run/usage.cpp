#include "app/run/usage.h"

#include "app/reports/exit_codes.h"
#include "app/reports/messages.h"
#include "app/reports/quoted_name.h"
#include "app/version.h"
#include "console/translatable.h"

namespace usage {

namespace {

// The whole text is one message, so that a translation may reflow it.
constexpr const char* Synopsis = Translatable(
    "Usage: pelu-id [OPTION...] [/MONO | /M | INSTALL]\n"
    "       pelu-id [OPTION...] [--from FILE] --edit [/MONO | /M | INSTALL]\n"
    "       pelu-id [OPTION...] --plain [[--from FILE] --edit]\n"
    "       pelu-id [OPTION...] --from FILE [--overwrite]\n"
    "       pelu-id [OPTION...] --print | --check\n"
    "       pelu-id -h | --help | --version\n"
    "\n"
    "Asks in a full-screen form for the four lines printed on the identification\n"
    "sheet and stores them as pelu.ID in the current directory (see pelu-id(1)).\n"
    "Where the terminal cannot draw the form (TERM unset, dumb or unknown) and\n"
    "standard input is that terminal, or with --plain, it asks the same questions\n"
    "as lines of text instead, for screen readers, braille lines and line terminals.\n"
    "\n"
    "Parameter (the first argument that is no option; any other is ignored):\n"
    "  /MONO, /M     monochrome scheme, no colour test (any case)\n"
    "  INSTALL       colour scheme without the colour test\n"
    "\n"
    "Options, in any order (every argument of a dash and more characters is one):\n"
    "  --from FILE       write pelu.ID from the four lines of FILE (UTF-8 or UTF-16,\n"
    "                    - for standard input) without a terminal; nothing is drawn\n"
    "  --overwrite       with --from: replace an existing pelu.ID\n"
    "  --edit            the form starts with the lines of the existing pelu.ID,\n"
    "                    or with --from those of FILE\n"
    "  --plain           the questions as lines of text, on any terminal\n"
    "  --print           print pelu.ID's four lines in UTF-8\n"
    "  --check           check pelu.ID: 136 bytes, CR LF, characters the form takes\n"
    "  --directory DIR   pelu.ID in DIR instead of the current directory\n"
    "  --status-fd N     one status line on descriptor N at the end\n"
    "  -h, --help        print this help\n"
    "  --version         print the version\n"
    "  --                the arguments after it are no options\n"
    "\n"
    "The colour test asks whether 16 colours can be seen: J (Ja) answers yes, N no.\n"
    "Keys in the form's lines: characters (lower case is raised; the blank, digits,\n"
    "capitals, punctuation, {|}~, the umlauts and sharp s are taken), Backspace,\n"
    "Delete, Left, Right, Home, End, Insert (insert or overwrite), Enter (next line).\n"
    "In a question box: Left and Right move between the buttons, Enter chooses.\n"
    "Ctrl-C ends the program at any time without writing anything.\n"
    "In the line mode each line is typed with the terminal's own line editing and\n"
    "taken by the same rule on Enter; Enter alone keeps a shown text.\n"
    "\n"
    "Exit codes:\n");

}  // namespace

void PrintHelp(std::FILE* out) {
  messages::WriteInScript(out, messages::Translated(Synopsis));
  for (const exit_code::Row& row : exit_code::Table) {
    const exit_code::Label label = exit_code::LabelOf(row);
    std::fprintf(out, "  %-9s ", label.text.data());
    // The table's texts end in a NUL: they are literals.
    messages::WriteInScript(out, messages::Translated(row.meaning.data()));
    std::fputc('\n', out);
  }
}

void PrintVersion(std::FILE* out) { std::fprintf(out, "pelu-id %s\n", ProgramVersion); }

void ReportMisuse(const CommandLine& commandLine) {
  if (commandLine.offending != nullptr) {
    messages::Report("%s: %s (pelu-id --help shows the usage)",
                     messages::InScript(messages::Translated(commandLine.misuse)).data(),
                     Quoted(commandLine.offending).text.data());
  } else {
    messages::Report("%s (pelu-id --help shows the usage)",
                     messages::InScript(messages::Translated(commandLine.misuse)).data());
  }
}

void ReportUnwritableStatusDescriptor(int fd) {
  messages::Report(
      "--status-fd %d: the descriptor is not open for writing (pelu-id --help shows "
      "the usage)",
      fd);
}

}  // namespace usage
