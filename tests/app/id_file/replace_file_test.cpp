// ReplaceFileW's answers over a fake folder: whatever it does, pelu.ID stands with the old
// content or the new one, and the old content never has only the backup's name at the end.
#include "app/id_file/replace_file.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

namespace {

using replace_file::Error;
using replace_file::Name;

constexpr Error SharingViolation = 32;
constexpr Error AccessDenied = 5;
constexpr Error FileNotFound = 2;

// The folder: name to content.
std::map<std::wstring, std::string> folder;
// What the fake ReplaceFileW does, and how the moves fail.
Error replaceAnswer = 0;
Error moveAnswer = 0;
int movesFailing = 0;  // the first this many moves fail with moveAnswer

Error Move(Name from, Name to) {
  if (movesFailing > 0) {
    --movesFailing;
    return moveAnswer;
  }
  if (folder.count(from) == 0 || folder.count(to) != 0) {
    return FileNotFound;
  }
  folder[to] = folder[from];
  folder.erase(from);
  return 0;
}

// ReplaceFileW as Microsoft documents each outcome with a backup name.
Error Replace(Name replaced, Name replacement, Name backup) {
  switch (replaceAnswer) {
    case 0:
      folder[backup] = folder[replaced];
      folder[replaced] = folder[replacement];
      folder.erase(replacement);
      return 0;
    case replace_file::UnableToMoveReplacement2:
      folder[backup] = folder[replaced];
      folder.erase(replaced);
      return replaceAnswer;
    default:  // 1175, 1176 and the failures before anything moved
      return replaceAnswer;
  }
}

Error Remove(Name name) { return folder.erase(name) == 1 ? 0 : FileNotFound; }

constexpr replace_file::Calls Fake{Replace, Move, Remove};
const wchar_t* const Id = L"C:\\f\\pelu.ID";
const wchar_t* const New = L"C:\\f\\.pelu.ID.aaaaaaaaaaaa.tmp";
const wchar_t* const Backup = L"C:\\f\\.pelu.ID.bbbbbbbbbbbb.tmp";

struct Case {
  const char* what;
  Error replace;
  Error move;        // the moves' failure, from the first on
  int movesFailing;  // how many fail
  Error error;
  bool nothingChanged;
  std::map<std::wstring, std::string> after;
};

const Case Cases[] = {
    {"replaced", 0, 0, 0, 0, false, {{Id, "new"}}},
    {"1175: nothing moved",
     replace_file::UnableToRemoveReplaced,
     0,
     0,
     1175,
     true,
     {{Id, "old"}, {New, "new"}}},
    {"1176: nothing moved",
     replace_file::UnableToMoveReplacement,
     0,
     0,
     1176,
     true,
     {{Id, "old"}, {New, "new"}}},
    {"a sharing violation",
     SharingViolation,
     0,
     0,
     SharingViolation,
     true,
     {{Id, "old"}, {New, "new"}}},
    {"1177: the new one moved to the name",
     replace_file::UnableToMoveReplacement2,
     0,
     0,
     0,
     false,
     {{Id, "new"}}},
    {"1177, and the new one cannot move: the old one back",
     replace_file::UnableToMoveReplacement2,
     AccessDenied,
     1,
     AccessDenied,
     true,
     {{Id, "old"}, {New, "new"}}},
};

TEST(ReplaceFile, PeluIdAlwaysStandsWithTheOldOrTheNewContent) {
  for (const Case& c : Cases) {
    SCOPED_TRACE(c.what);
    folder = {{Id, "old"}, {New, "new"}};
    replaceAnswer = c.replace;
    moveAnswer = c.move;
    movesFailing = c.movesFailing;
    const replace_file::Outcome outcome = replace_file::Replace(Fake, Id, New, Backup);
    EXPECT_EQ(outcome.error, c.error);
    if (outcome.error != 0) {
      EXPECT_EQ(outcome.nothingChanged, c.nothingChanged);
    }
    EXPECT_EQ(folder, c.after);
  }
}

// Where even the way back fails, the caller hears that something changed: the old content
// is under the backup's name, and must not be swept as a leftover unasked.
TEST(ReplaceFile, AFailedWayBackIsReportedAsAChange) {
  folder = {{Id, "old"}, {New, "new"}};
  replaceAnswer = replace_file::UnableToMoveReplacement2;
  moveAnswer = AccessDenied;
  movesFailing = 2;
  const replace_file::Outcome outcome = replace_file::Replace(Fake, Id, New, Backup);
  EXPECT_EQ(outcome.error, AccessDenied);
  EXPECT_FALSE(outcome.nothingChanged);
  EXPECT_EQ(folder, (std::map<std::wstring, std::string>{{Backup, "old"}, {New, "new"}}));
}

}  // namespace
