// The integrity check of pelu-id.exe under wine: the PE headers and sections count, the
// fields that signing sets do not, and neither does a certificate appended behind the
// sections.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "e2e/harness/e2e_fixture.h"
#include "e2e/harness/plain_run.h"
#include "e2e/wine/wine_run.h"
#include "e2e/wine/wine_test.h"
#include "support/temp_dir.h"

namespace {

using namespace std::chrono_literals;

std::uint32_t Little(const std::string& bytes, std::size_t at, int length) {
  std::uint32_t value = 0;
  for (int i = length - 1; i >= 0; --i) {
    value = value << 8 | static_cast<std::uint8_t>(bytes[at + static_cast<std::size_t>(i)]);
  }
  return value;
}

// Where the fields lie in this PE32+ file.
struct PeFields {
  std::size_t checkSum;
  std::size_t certificateEntry;
  std::size_t padding;  // a byte of a section's data past what is loaded, or 0
};

PeFields Locate(const std::string& image) {
  const std::size_t pe = Little(image, 0x3C, 4);
  const std::size_t optional = pe + 24;
  const std::size_t optionalLength = Little(image, pe + 20, 2);
  const std::size_t table = optional + optionalLength;
  PeFields fields{optional + 64, optional + 112 + 4 * 8, 0};
  for (std::size_t i = 0; i < Little(image, pe + 6, 2) && fields.padding == 0; ++i) {
    const std::size_t section = table + i * 40;
    const std::uint32_t loaded = Little(image, section + 8, 4);
    const std::uint32_t stored = Little(image, section + 16, 4);
    if (loaded < stored) {
      fields.padding = Little(image, section + 20, 4) + stored - 1;
    }
  }
  return fields;
}

struct Change {
  const char* what;
  int expectedExit;
};

class WineIntegrityE2e : public WineTest {
 protected:
  // The changed copy's --version, under wine.
  e2e::PlainRun RunCopy(const std::string& image) {
    const std::string copy = (WorkDir() / "pelu-id.exe").string();
    WriteFileBytes(copy, image);
    e2e::SessionOptions options = e2e::wine::Options(Options({"--version"}));
    options.arguments.front() = copy;
    options.term.clear();
    return e2e::RunWithoutTerminal(options, 30s, e2e::ReadUntil::ChildEnds);
  }
};

TEST_F(WineIntegrityE2e, SigningFieldsAndACertificateKeepTheStampASectionByteBreaksIt) {
  const std::string image = FileBytes(PELU_WINDOWS_BINARY);
  ASSERT_GT(image.size(), 4096U);
  const PeFields fields = Locate(image);

  e2e::PlainRun intact = RunCopy(image);
  EXPECT_EQ(intact.status.code, 0) << intact.err;

  std::string signedCopy = image;
  signedCopy[fields.checkSum] = static_cast<char>(signedCopy[fields.checkSum] ^ 0x5A);
  signedCopy[fields.checkSum + 3] = '\x7F';
  const std::uint32_t end = static_cast<std::uint32_t>(signedCopy.size());
  for (int i = 0; i < 4; ++i) {  // the certificate table: behind the sections, 64 bytes
    signedCopy[fields.certificateEntry + static_cast<std::size_t>(i)] =
        static_cast<char>(end >> (8 * i));
    signedCopy[fields.certificateEntry + 4 + static_cast<std::size_t>(i)] =
        static_cast<char>(64 >> (8 * i));
  }
  signedCopy += std::string(64, '\x30');
  e2e::PlainRun signedRun = RunCopy(signedCopy);
  EXPECT_EQ(signedRun.status.code, 0) << signedRun.err;

  // Not loaded, so the program runs the same; the digest covers it all the same.
  ASSERT_NE(fields.padding, 0U);
  std::string damaged = image;
  damaged[fields.padding] = static_cast<char>(damaged[fields.padding] ^ 1);
  e2e::PlainRun damagedRun = RunCopy(damaged);
  EXPECT_EQ(damagedRun.status.code, 3);
  EXPECT_NE(damagedRun.err.find("program file is damaged"), std::string::npos) << damagedRun.err;
}

}  // namespace
