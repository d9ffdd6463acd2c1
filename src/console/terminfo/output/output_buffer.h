#pragma once

#include <cstddef>

// All bytes of one update, sent to the terminal with one write.
namespace console {

class OutputBuffer {
 public:
  explicit OutputBuffer(int fd) : fd_(fd) {}
  // The descriptor known only after construction; nothing is put before.
  void Attach(int fd) { fd_ = fd; }

  void Put(const char* bytes, std::size_t length);
  void Put(char byte);
  // Hands everything over to the terminal; waits while it takes no more, but gives up
  // when a signal that ends the program is pending. True when all bytes went out.
  bool Flush();
  [[nodiscard]] std::size_t Length() const { return length_; }

  static constexpr std::size_t Capacity = std::size_t{64} * 1024;

 private:
  [[nodiscard]] bool WaitWritable() const;

  int fd_;
  std::size_t length_ = 0;
  // Only the first length_ bytes are ever read. Not zeroed: that would touch every page
  // of it at start, when a frame takes one.
  char bytes_[Capacity];  // NOLINT(cppcoreguidelines-pro-type-member-init)
};

}  // namespace console
