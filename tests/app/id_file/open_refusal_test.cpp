// The Windows file calls open every name without following a link or junction; what they
// then refuse decides whether --directory, the temporary file and the stored file can be
// reached through one. Wine cannot show this: it opens a Unix symbolic link's target
// whatever the flags, and makes no junctions.
#include "app/id_file/open_refusal.h"

#include <fcntl.h>
#include <gtest/gtest.h>

#include <cerrno>

namespace {

using file_calls::OpenedKind;
using file_calls::RefusedOpen;

constexpr OpenedKind File{false, false};
constexpr OpenedKind Folder{true, false};
constexpr OpenedKind FolderLink{true, true};  // a directory symlink or a junction
constexpr OpenedKind FileLink{false, true};

constexpr int FolderFlags = O_RDONLY | O_DIRECTORY | O_CLOEXEC;
constexpr int CreateFlags = O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC;
constexpr int ReadFlags = O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC;

TEST(OpenRefusal, AFolderIsTakenOnlyWhereItIsNoLinkOrJunction) {
  struct Case {
    int flags;
    OpenedKind opened;
    int refused;
  };
  const Case cases[] = {
      {FolderFlags, Folder, 0},
      {FolderFlags, FolderLink, ENOTDIR},  // --directory naming a junction
      {FolderFlags, File, ENOTDIR},
      {FolderFlags | O_NOFOLLOW, FolderLink, ELOOP},
      {ReadFlags, File, 0},
      {ReadFlags, FileLink, ELOOP},    // a stored pelu.ID that is a link
      {ReadFlags, FolderLink, ELOOP},  // a junction named pelu.ID
      {ReadFlags, Folder, 0},          // read: the reader finds out it is a folder
      {CreateFlags, Folder, EISDIR},
      {O_RDWR, Folder, EISDIR},
      {CreateFlags, File, 0},
      {O_RDWR, FileLink, 0},  // only O_NOFOLLOW refuses a link to a file
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "flags " << std::hex << c.flags << ", folder "
                                    << c.opened.folder << ", link " << c.opened.link);
    EXPECT_EQ(RefusedOpen(c.flags, c.opened), c.refused);
  }
}

}  // namespace
