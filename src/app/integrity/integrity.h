#pragma once

#include <array>
#include <cstdint>

#include "app/id_file/file_calls.h"
#include "app/integrity/image_layout.h"

// The program file carries a checksum of its own loaded image, stamped in after linking:
// the image's 64-bit XXH3 hash and its length. Damage passes unseen only by a chance of
// one in 2^64, and the hash costs every start far less than a CRC-32; it cannot stop a
// deliberate change, which could restamp any checksum kept in the same file. On Linux the
// image is the ELF header, the program headers and every byte the loadable segments take
// from the file; the section header fields of the ELF header count as zeros: strip drops
// and rewrites only what is not loaded, so a stripped or installed copy keeps a valid
// stamp. On Windows it is the PE headers and every section's bytes; the header's CheckSum
// field and its entry for the certificate table count as zeros: signing sets those and
// appends the certificate behind the sections, so a signed copy keeps a valid stamp. The
// stamped digest itself counts as zeros in both.
namespace integrity {

inline constexpr int MarkerLength = 16;
inline constexpr int DigestLength = 12;
using Digest = std::array<std::uint8_t, DigestLength>;

// The stamp in the program's read-only data: a marker found nowhere else in the image,
// then the digest, all zeros until the stamp tool writes it into the file.
extern const volatile std::uint8_t ProgramStamp[MarkerLength + DigestLength];

// Bytes read at a time, the file once and in order; a stamp may straddle two reads. The
// program's image takes a few reads of this size.
inline constexpr int ReadChunkLength = 65536;

struct ImageStamp {
  bool readable;              // every read of the file worked
  bool found;                 // an image of this build's format with exactly one stamp
  std::int64_t digestOffset;  // file offset of the stamped digest
  Digest stored;              // what the stamp holds
  Digest computed;            // what the image digests to
};

// Reads the open file once, in order, through pread; the file position stays. The format
// is this build's own unless the caller names one.
ImageStamp ReadImageStamp(const file_calls::Calls& calls, int fd,
                          LayoutReader format = ProgramFormat());
// Found, stamped at all (not all zeros) and equal to the image's digest.
bool StampMatches(const ImageStamp& stamp);

enum class Verdict : std::uint8_t { Intact, Unreadable, Damaged };
// The file closed afterwards; a descriptor below 0 is a file that could not be opened.
Verdict CheckOpenFile(const file_calls::Calls& calls, int fd,
                      LayoutReader format = ProgramFormat());
Verdict CheckFile(const file_calls::Calls& calls, const char* path,
                  LayoutReader format = ProgramFormat());

}  // namespace integrity

// The program's first step: ends the program with exit code 3 and one line on standard
// error when its own file fails the check.
void CheckProgramFile(const file_calls::Calls& calls);
