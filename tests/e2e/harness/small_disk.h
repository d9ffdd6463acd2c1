#pragma once

#include <filesystem>
#include <string>

// A small tmpfs of its own, gone with the test; only root may mount one.
class SmallDisk {
 public:
  // options: tmpfs's, such as "size=64k" or "nr_inodes=4".
  SmallDisk(std::filesystem::path where, const std::string& options);
  SmallDisk(const SmallDisk&) = delete;
  SmallDisk& operator=(const SmallDisk&) = delete;
  ~SmallDisk();

  [[nodiscard]] bool Mounted() const { return mounted_; }
  // Why it could not be mounted or made read-only.
  [[nodiscard]] const std::string& Problem() const { return problem_; }
  [[nodiscard]] const std::filesystem::path& path() const { return path_; }

  // Fills it to the last block, or takes every inode left, with files named "filler...".
  void FillBlocks();
  void FillInodes();
  bool MakeReadOnly();

 private:
  std::filesystem::path path_;
  bool mounted_ = false;
  std::string problem_;
};
