#include "e2e/harness/small_disk.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/mount.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <utility>
#include <vector>

SmallDisk::SmallDisk(std::filesystem::path where, const std::string& options)
    : path_(std::move(where)) {
  std::filesystem::create_directory(path_);
  mounted_ = mount("tmpfs", path_.c_str(), "tmpfs", 0, options.c_str()) == 0;
  if (!mounted_) {
    problem_ = std::strerror(errno);
  }
}

SmallDisk::~SmallDisk() {
  if (mounted_) {
    umount2(path_.c_str(), MNT_DETACH);
  }
}

void SmallDisk::FillBlocks() {
  std::filesystem::path file = path_ / "filler";
  int fd = open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  ASSERT_GE(fd, 0) << std::strerror(errno);
  std::vector<char> block(4096, 0);
  for (std::size_t size = block.size(); size > 0;) {
    if (write(fd, block.data(), size) < 0) {
      ASSERT_EQ(errno, ENOSPC) << std::strerror(errno);
      size /= 2;
    }
  }
  close(fd);
}

void SmallDisk::FillInodes() {
  for (int i = 0;; ++i) {
    std::filesystem::path file = path_ / ("filler" + std::to_string(i));
    int fd = open(file.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd < 0) {
      ASSERT_EQ(errno, ENOSPC) << std::strerror(errno);
      return;
    }
    close(fd);
  }
}

bool SmallDisk::MakeReadOnly() {
  if (mount(nullptr, path_.c_str(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr) == 0) {
    return true;
  }
  problem_ = std::strerror(errno);
  return false;
}
