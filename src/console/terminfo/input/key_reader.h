#pragma once

#include <array>
#include <csignal>
#include <cstddef>
#include <ctime>
#include <optional>

#include "console/terminfo/input/key_decoder.h"

// Reads what the terminal sends, as much as is there with each read, and keeps the keys
// decoded from it in order.
namespace console {

class KeyReader {
 public:
  KeyReader(int fd, const InputEncoding& encoding, std::span<const KeyString> keys)
      : fd_(fd), decoder_(encoding, keys) {}

  enum class Status : std::uint8_t { Key, Nothing, Ended };

  // Whether a key has arrived, without waiting; Ended when the input is gone.
  Status Ready();
  // After Ready gave Key: takes that key.
  KeyEvent Take() { return keys_[next_++]; }
  // Waits until input arrives, a pending sequence expires, or a signal outside wakeMask
  // arrives (the mask ppoll waits with). False when the input is gone.
  bool Wait(const sigset_t& wakeMask);
  // What the decoder noticed besides keys, as KeyDecoder gives it.
  bool TakeUtf8Seen() { return decoder_.TakeUtf8Seen(); }
  std::optional<CursorReport> TakeCursorReport() { return decoder_.TakeCursorReport(); }

  static constexpr std::size_t ReadSize = 4096;

 private:
  Status Fill(bool readable);

  int fd_;
  KeyDecoder decoder_;
  std::array<KeyEvent, ReadSize + MaxPendingBytes> keys_{};
  std::size_t next_ = 0;
  std::size_t count_ = 0;
  bool ended_ = false;
};

// The monotonic clock in milliseconds.
Millis NowMs();
// A wait of so many milliseconds, as ppoll takes it.
timespec WaitOf(Millis milliseconds);

}  // namespace console
