#pragma once

// Small hand-built program images for the integrity check: patterned bytes, the stamp put
// where a test wants it, and the stamp tool's step after a link.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstddef>
#include <filesystem>
#include <string>

#include "app/integrity/integrity.h"

inline std::string Marker() {
  std::string marker;
  for (int i = 0; i < integrity::MarkerLength; ++i) {
    marker += static_cast<char>(integrity::ProgramStamp[i]);
  }
  return marker;
}

// Bytes that differ from their neighbours, so that a piece read from the wrong place
// digests to something else.
inline std::string PatternBytes(std::size_t length, unsigned seed) {
  std::string bytes(length, '\0');
  for (std::size_t i = 0; i < length; ++i) {
    bytes[i] = static_cast<char>((i * 31 + seed) % 251);
  }
  return bytes;
}

// The marker at `at`, then the digest as the build leaves it: zeros.
inline std::string PutStamp(std::string file, std::size_t at) {
  file.replace(at, integrity::MarkerLength, Marker());
  file.replace(at + integrity::MarkerLength, integrity::DigestLength,
               std::string(integrity::DigestLength, '\0'));
  return file;
}

inline integrity::ImageStamp ReadStamp(
    const std::filesystem::path& path,
    integrity::LayoutReader format = integrity::ProgramFormat()) {
  int fd = open(path.c_str(), O_RDONLY);
  EXPECT_GE(fd, 0) << path;
  integrity::ImageStamp stamp = integrity::ReadImageStamp(file_calls::Calls{}, fd, format);
  close(fd);
  return stamp;
}

// What the stamp tool does after a link.
inline void Stamp(const std::filesystem::path& path,
                  integrity::LayoutReader format = integrity::ProgramFormat()) {
  integrity::ImageStamp stamp = ReadStamp(path, format);
  ASSERT_TRUE(stamp.found) << path;
  int fd = open(path.c_str(), O_WRONLY);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(pwrite(fd, stamp.computed.data(), stamp.computed.size(), stamp.digestOffset),
            static_cast<ssize_t>(stamp.computed.size()));
  close(fd);
}

inline void FlipByte(const std::filesystem::path& path, std::size_t at) {
  ASSERT_LT(at, std::filesystem::file_size(path));
  int fd = open(path.c_str(), O_RDWR);
  ASSERT_GE(fd, 0);
  char byte = 0;
  ASSERT_EQ(pread(fd, &byte, 1, static_cast<off_t>(at)), 1);
  byte = static_cast<char>(byte ^ 0x01);
  ASSERT_EQ(pwrite(fd, &byte, 1, static_cast<off_t>(at)), 1);
  close(fd);
}
