#pragma once

#include <sys/types.h>

#include <filesystem>
#include <string>

#include "e2e/harness/pty_session.h"
#include "support/temp_dir.h"

namespace e2e {

// Runs as the unprivileged user 65534. Only root may switch to that user, and the user
// must reach the program: the checkout may lie in a folder closed to others (root's
// home, a mktemp -d folder), so the program runs from a copy in a fresh folder open to
// everyone.
//
//   e2e::OtherUser nobody;
//   if (!nobody.Available()) GTEST_SKIP() << nobody.Problem();
//   PtySession session(nobody.Run(options));
class OtherUser {
 public:
  static constexpr uid_t Uid = 65534;
  static constexpr gid_t Gid = 65534;

  explicit OtherUser(const std::filesystem::path& binary = PELU_ID_BINARY);

  [[nodiscard]] bool Available() const { return problem_.empty(); }
  // Why runs as the user cannot be made here.
  [[nodiscard]] const std::string& Problem() const { return problem_; }
  // The options, changed to run the copy as the user.
  [[nodiscard]] SessionOptions Run(SessionOptions options) const;

 private:
  TempDir dir_;
  std::filesystem::path copy_;
  std::string problem_;
};

// A folder the user may change: mode 0777.
void OpenToEveryone(const std::filesystem::path& folder);
// A folder the user may read but not change: mode 0755.
void ClosedToOthers(const std::filesystem::path& folder);

}  // namespace e2e
