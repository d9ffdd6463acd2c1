#include "app/integrity/integrity.h"

#include <fcntl.h>

// Inlined: the check links no library for it.
#define XXH_INLINE_ALL
#include <xxhash.h>

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <cstdio>
#include <cstring>

#include "app/integrity/image_layout.h"

namespace integrity {

// The first marker byte occurs only once in the marker, which lets the search below
// restart on a mismatch without looking back.
[[gnu::used]] const volatile std::uint8_t ProgramStamp[MarkerLength + DigestLength] = {
    0xA7, 0x1F, 0x6B, 'P', 'E', 'L', 'U', 0x02, 'S', 'T', 'A', 'M', 'P', 0x9D, 0xE4, 0x30};

namespace {

// The file is read once, in order: its first piece holds the headers, and the segments
// take from it what it still holds before they read on.
struct FirstPiece {
  std::size_t length = 0;  // chunk holds the file's bytes [0, length)
  std::size_t unused = 0;  // from here on, chunk still holds them
};

// One check's file and buffers; the chunk is not cleared, each read fills what is used.
struct Reading {
  Reading(const file_calls::Calls& fileCalls, int file) : calls(fileCalls), fd(file) {}
  const file_calls::Calls& calls;
  int fd;
  std::uint8_t chunk[ReadChunkLength];
  FirstPiece first;
};

// Reads up to length bytes; fewer only at the file's end.
ReadResult ReadUpTo(const Reading& reading, std::uint8_t* bytes, std::size_t length,
                    std::uint64_t offset, std::size_t& done) {
  done = 0;
  while (done < length) {
    ssize_t n = reading.calls.ReadAt(reading.fd, bytes + done, length - done,
                                     static_cast<off_t>(offset + done));
    if (n < 0) {
      return ReadResult::Failed;
    }
    if (n == 0) {
      break;
    }
    done += static_cast<std::size_t>(n);
  }
  return ReadResult::Complete;
}

ReadResult ReadFirstPiece(Reading& reading) {
  reading.first = FirstPiece{};
  return ReadUpTo(reading, reading.chunk, sizeof reading.chunk, 0, reading.first.length);
}

// Header bytes out of the first piece, or read where they lie beyond it.
ReadResult ReadHeaderBytes(const Reading& reading, void* buffer, std::size_t length,
                           std::uint64_t offset) {
  if (offset + length <= reading.first.length) {
    std::memcpy(buffer, reading.chunk + offset, length);
    return ReadResult::Complete;
  }
  std::size_t done = 0;
  ReadResult result = ReadUpTo(reading, static_cast<std::uint8_t*>(buffer), length, offset, done);
  return result == ReadResult::Complete && done < length ? ReadResult::NoImage : result;
}

// The next bytes of a segment, at most length of them from offset: where the first piece
// still holds them, those it holds, in place; else read into chunk. Gives where they lie
// and how many there are.
ReadResult NextSegmentBytes(Reading& reading, std::size_t length, std::uint64_t offset,
                            std::uint8_t*& bytes, std::size_t& count) {
  FirstPiece& first = reading.first;
  if (offset >= first.unused && offset < first.length) {
    count = std::min(length, first.length - static_cast<std::size_t>(offset));
    bytes = reading.chunk + offset;
    // Changed in place by the search; the bytes behind them stay for the next segment.
    first.unused = static_cast<std::size_t>(offset) + count;
    return ReadResult::Complete;
  }
  first.unused = first.length;  // read over from here on
  bytes = reading.chunk;
  count = length;
  std::size_t done = 0;
  ReadResult result = ReadUpTo(reading, reading.chunk, length, offset, done);
  return result == ReadResult::Complete && done < length ? ReadResult::NoImage : result;
}

void ZeroFields(const ImageLayout& layout, std::uint8_t* bytes, std::size_t length,
                std::uint64_t fileOffset) {
  for (int i = 0; i < layout.zeroedCount; ++i) {
    const FileRange& field = layout.zeroed[static_cast<std::size_t>(i)];
    for (std::uint64_t at = field.offset; at < field.offset + field.length; ++at) {
      if (at >= fileOffset && at < fileOffset + length) {
        bytes[at - fileOffset] = 0;
      }
    }
  }
}

// Finds the stamp in the bytes streamed through it, takes out the digest that follows
// the marker and replaces it with zeros for the digest of the image.
struct StampSearch {
  std::uint8_t marker[MarkerLength];
  int matched;
  int digestLeft;  // digest bytes still to take out
  int stamps;
  std::int64_t digestOffset;
  Digest stored;
};

void StartSegment(StampSearch& search) {
  search.matched = 0;
  search.digestLeft = 0;
}

void Scan(StampSearch& search, std::uint8_t* bytes, std::size_t length, std::uint64_t fileOffset) {
  for (std::size_t i = 0; i < length; ++i) {
    // Outside a marker only its first byte matters: skip to it at memchr's pace.
    if (search.matched == 0 && search.digestLeft == 0) {
      const void* next = std::memchr(bytes + i, search.marker[0], length - i);
      if (next == nullptr) {
        return;
      }
      i = static_cast<std::size_t>(static_cast<const std::uint8_t*>(next) - bytes);
    }
    if (search.digestLeft > 0) {
      search.stored[static_cast<std::size_t>(DigestLength - search.digestLeft)] = bytes[i];
      bytes[i] = 0;
      --search.digestLeft;
      continue;
    }
    if (bytes[i] == search.marker[search.matched]) {
      ++search.matched;
    } else {
      search.matched = bytes[i] == search.marker[0] ? 1 : 0;
    }
    if (search.matched == MarkerLength) {
      search.matched = 0;
      search.digestLeft = DigestLength;
      ++search.stamps;
      search.digestOffset = static_cast<std::int64_t>(fileOffset + i + 1);
    }
  }
}

struct DigestContext {
  DigestContext() {
    XXH3_INITSTATE(&hash);
    XXH3_64bits_reset(&hash);
  }
  XXH3_state_t hash;
  std::uint32_t length = 0;
};

void Feed(DigestContext& digest, const void* bytes, std::size_t length) {
  XXH3_64bits_update(&digest.hash, bytes, length);
  digest.length += static_cast<std::uint32_t>(length);
}

// The hash, then the length, both big-endian: never all zeros, which means unstamped.
Digest Finish(DigestContext& digest) {
  Digest result{};
  XXH64_canonical_t hash{};
  XXH64_canonicalFromHash(&hash, XXH3_64bits_digest(&digest.hash));
  std::memcpy(result.data(), hash.digest, sizeof hash.digest);
  for (int i = 0; i < 4; ++i) {
    result[sizeof hash.digest + static_cast<std::size_t>(i)] =
        static_cast<std::uint8_t>(digest.length >> (24 - 8 * i));
  }
  return result;
}

// Streams one piece of the image through the search and the digest.
ReadResult DigestPiece(Reading& reading, const ImageLayout& layout, const FileRange& piece,
                       StampSearch& search, DigestContext& digest) {
  StartSegment(search);
  std::uint64_t offset = piece.offset;
  std::uint64_t left = piece.length;
  while (left > 0) {
    std::size_t length =
        left < sizeof reading.chunk ? static_cast<std::size_t>(left) : sizeof reading.chunk;
    std::uint8_t* bytes = nullptr;
    std::size_t count = 0;
    ReadResult result = NextSegmentBytes(reading, length, offset, bytes, count);
    if (result != ReadResult::Complete) {
      return result;
    }
    ZeroFields(layout, bytes, count, offset);
    Scan(search, bytes, count, offset);
    Feed(digest, bytes, count);
    offset += count;
    left -= count;
  }
  // A digest cut off by the piece's end is no stamp.
  if (search.digestLeft > 0) {
    search.stamps = 2;
  }
  return ReadResult::Complete;
}

ReadResult ReadLayoutHeader(void* context, void* buffer, std::size_t length, std::uint64_t offset) {
  return ReadHeaderBytes(*static_cast<const Reading*>(context), buffer, length, offset);
}

// The digest of the image goes to digest, what the search found to stamp.
ReadResult DigestImage(Reading& reading, LayoutReader format, ImageStamp& stamp,
                       DigestContext& digest) {
  ReadResult result = ReadFirstPiece(reading);
  if (result != ReadResult::Complete) {
    return result;
  }
  ImageLayout layout{};
  result = format(ReadLayoutHeader, &reading, layout);
  if (result != ReadResult::Complete) {
    return result;
  }
  Feed(digest, layout.header.data(), layout.headerLength);

  StampSearch search{};
  for (int i = 0; i < MarkerLength; ++i) {
    search.marker[i] = ProgramStamp[i];
  }
  for (int i = 0; i < layout.pieceCount; ++i) {
    result =
        DigestPiece(reading, layout, layout.pieces[static_cast<std::size_t>(i)], search, digest);
    if (result != ReadResult::Complete) {
      return result;
    }
  }
  stamp.found = search.stamps == 1;
  stamp.digestOffset = search.digestOffset;
  stamp.stored = search.stored;
  return ReadResult::Complete;
}

}  // namespace

ImageStamp ReadImageStamp(const file_calls::Calls& calls, int fd, LayoutReader format) {
  ImageStamp stamp{};
  DigestContext digest{};
  Reading reading(calls, fd);
  ReadResult result = DigestImage(reading, format, stamp, digest);
  stamp.readable = result != ReadResult::Failed;
  if (result != ReadResult::Complete) {
    stamp.found = false;
  }
  stamp.computed = Finish(digest);
  return stamp;
}

bool StampMatches(const ImageStamp& stamp) {
  if (!stamp.found) {
    return false;
  }
  bool stamped = false;
  for (std::uint8_t byte : stamp.stored) {
    stamped = stamped || byte != 0;
  }
  return stamped && stamp.stored == stamp.computed;
}

Verdict CheckOpenFile(const file_calls::Calls& calls, int fd, LayoutReader format) {
  if (fd < 0) {
    return Verdict::Unreadable;
  }
  ImageStamp stamp = ReadImageStamp(calls, fd, format);
  calls.Close(fd);
  if (!stamp.readable) {
    return Verdict::Unreadable;
  }
  return StampMatches(stamp) ? Verdict::Intact : Verdict::Damaged;
}

Verdict CheckFile(const file_calls::Calls& calls, const char* path, LayoutReader format) {
  return CheckOpenFile(calls, calls.OpenAt(AT_FDCWD, path, O_RDONLY | O_CLOEXEC), format);
}

}  // namespace integrity
