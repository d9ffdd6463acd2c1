// The PE reader, which the Windows build checks itself with and the stamp tool stamps
// pelu-id.exe with, on small PE32+ images built here byte by byte.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "app/integrity/image_layout.h"
#include "app/integrity/integrity.h"
#include "app/integrity/stamped_image.h"
#include "support/temp_dir.h"

namespace {

using integrity::ReadResult;
using Range = std::pair<std::uint64_t, std::uint64_t>;  // offset, length

// Where a small image keeps its parts: the DOS header, the PE headers up to SizeOfHeaders,
// a gap, two sections with the stamp in the first, then bytes no section holds, as a
// debug directory would be.
constexpr std::size_t PeOffset = 0x80;
constexpr std::size_t FileHeaderAt = PeOffset + 4;
constexpr std::size_t OptionalAt = FileHeaderAt + 20;
constexpr std::size_t CheckSumAt = OptionalAt + 64;
constexpr std::size_t DirectoriesAt = OptionalAt + 112;
constexpr std::size_t CertificateEntryAt = DirectoriesAt + std::size_t{4} * 8;
constexpr std::size_t HeadersEnd = 0x200;
constexpr std::size_t TextOffset = 0x400;
constexpr std::size_t TextSize = 0x200;
constexpr std::size_t StampOffset = 0x480;
constexpr std::size_t DataOffset = 0x600;
constexpr std::size_t DataSize = 0x100;
constexpr std::size_t FileEnd = 0x800;
constexpr int MostSections = integrity::MaxLayoutPieces - 1;

struct Shape {
  std::uint16_t machine = 0x8664;  // x86-64
  std::uint16_t magic = 0x20B;     // PE32+
  std::uint16_t optionalLength = 240;
  std::uint32_t directoryCount = 16;
  std::vector<Range> sections{{TextOffset, TextSize}, {DataOffset, DataSize}};
  std::size_t fileEnd = FileEnd;
};

void PutLittle(std::string& file, std::size_t at, std::uint64_t value, int length) {
  std::string bytes;
  for (int i = 0; i < length; ++i) {
    bytes += static_cast<char>(value >> (8 * i) & 0xFF);
  }
  file.replace(at, bytes.size(), bytes);
}

// The fields the reader reads; every other byte is patterned.
std::string PeImage(const Shape& shape) {
  std::string file = PatternBytes(shape.fileEnd, 11);
  file.replace(0, 2, "MZ");
  PutLittle(file, 0x3C, PeOffset, 4);
  file.replace(PeOffset, 4, std::string("PE\0\0", 4));
  PutLittle(file, FileHeaderAt, shape.machine, 2);
  PutLittle(file, FileHeaderAt + 2, shape.sections.size(), 2);
  PutLittle(file, FileHeaderAt + 16, shape.optionalLength, 2);
  PutLittle(file, OptionalAt, shape.magic, 2);
  PutLittle(file, OptionalAt + 60, HeadersEnd, 4);
  PutLittle(file, OptionalAt + 108, shape.directoryCount, 4);
  std::size_t entry = OptionalAt + shape.optionalLength;
  for (const auto& [offset, size] : shape.sections) {
    PutLittle(file, entry + 16, size, 4);
    PutLittle(file, entry + 20, offset, 4);
    entry += 40;
  }
  return file;
}

// As many sections as asked for, each 16 bytes behind the headers and the section table.
Shape WithSections(int count) {
  Shape shape;
  shape.sections.clear();
  shape.sections.reserve(static_cast<std::size_t>(count));
  for (int i = 0; i < count; ++i) {
    shape.sections.emplace_back(0x1000 + i * 16, 16);
  }
  shape.fileEnd = 0x1000 + count * 16;
  return shape;
}

// Header bytes as the check reads them: fewer than asked for is no image.
ReadResult ReadFrom(void* context, void* buffer, std::size_t length, std::uint64_t offset) {
  const std::string& file = *static_cast<const std::string*>(context);
  if (offset > file.size() || length > file.size() - offset) {
    return ReadResult::NoImage;
  }
  std::memcpy(buffer, file.data() + offset, length);
  return ReadResult::Complete;
}

template <typename Ranges>
std::vector<Range> Listed(const Ranges& ranges, int count) {
  std::vector<Range> listed;
  listed.reserve(static_cast<std::size_t>(count));
  for (int i = 0; i < count; ++i) {
    listed.emplace_back(ranges[static_cast<std::size_t>(i)].offset,
                        ranges[static_cast<std::size_t>(i)].length);
  }
  return listed;
}

struct LayoutCase {
  const char* name;
  Shape shape;
  std::vector<Range> pieces;
  std::vector<Range> zeroed;
};

std::ostream& operator<<(std::ostream& out, const LayoutCase& c) { return out << c.name; }

const std::vector<Range> TwoSections{
    {0, HeadersEnd}, {TextOffset, TextSize}, {DataOffset, DataSize}};
const std::vector<Range> CheckSumOnly{{CheckSumAt, 4}};
const std::vector<Range> CheckSumAndCertificate{{CheckSumAt, 4}, {CertificateEntryAt, 8}};

std::vector<LayoutCase> LayoutCases() {
  Shape fiveDirectories;
  fiveDirectories.directoryCount = 5;
  Shape fourDirectories;
  fourDirectories.directoryCount = 4;
  Shape endingWithTheEntry;
  endingWithTheEntry.optionalLength = 152;
  Shape endingBeforeTheEntry;
  endingBeforeTheEntry.optionalLength = 144;
  Shape onlyFixedFields;
  onlyFixedFields.optionalLength = 112;
  onlyFixedFields.directoryCount = 0;
  Shape longer;
  longer.optionalLength = 256;
  Shape withoutFileBytes;
  withoutFileBytes.sections = {
      {TextOffset, TextSize}, {0, 0x100}, {DataOffset + 0x10, 0}, {DataOffset, DataSize}};
  std::vector<Range> most{{0, HeadersEnd}};
  for (const Range& section : WithSections(MostSections).sections) {
    most.push_back(section);
  }
  return {
      {"SixteenDirectories", Shape{}, TwoSections, CheckSumAndCertificate},
      {"FiveDirectoriesHoldTheCertificateEntry", fiveDirectories, TwoSections,
       CheckSumAndCertificate},
      {"FourDirectoriesHoldNone", fourDirectories, TwoSections, CheckSumOnly},
      {"OptionalHeaderEndingWithTheCertificateEntry", endingWithTheEntry, TwoSections,
       CheckSumAndCertificate},
      {"OptionalHeaderEndingBeforeIt", endingBeforeTheEntry, TwoSections, CheckSumOnly},
      {"OptionalHeaderOfTheFixedFieldsAlone", onlyFixedFields, TwoSections, CheckSumOnly},
      {"LongerOptionalHeader", longer, TwoSections, CheckSumAndCertificate},
      {"SectionsWithoutFileBytesAreLeftOut", withoutFileBytes, TwoSections, CheckSumAndCertificate},
      {"AsManySectionsAsTheLayoutHolds", WithSections(MostSections), most, CheckSumAndCertificate},
  };
}

class PeLayout : public ::testing::TestWithParam<LayoutCase> {};

TEST_P(PeLayout, HeadersThenEachSectionWithCheckSumAndCertificateEntryAsZeros) {
  std::string file = PeImage(GetParam().shape);
  integrity::ImageLayout layout{};
  ASSERT_EQ(integrity::ReadPeLayout(ReadFrom, &file, layout), ReadResult::Complete);
  EXPECT_EQ(layout.headerLength, 0U) << "the headers are digested from the file, as read";
  EXPECT_EQ(Listed(layout.pieces, layout.pieceCount), GetParam().pieces);
  EXPECT_EQ(Listed(layout.zeroed, layout.zeroedCount), GetParam().zeroed);
}

INSTANTIATE_TEST_SUITE_P(Shapes, PeLayout, ::testing::ValuesIn(LayoutCases()),
                         [](const ::testing::TestParamInfo<LayoutCase>& info) {
                           return std::string(info.param.name);
                         });

struct RefusedCase {
  const char* name;
  std::string (*make)();
};

std::ostream& operator<<(std::ostream& out, const RefusedCase& c) { return out << c.name; }

std::string WithShape(void (*change)(Shape&)) {
  Shape shape;
  change(shape);
  return PeImage(shape);
}

std::string WithBytes(std::size_t at, std::uint64_t value, int length) {
  std::string file = PeImage(Shape{});
  PutLittle(file, at, value, length);
  return file;
}

class PeRefused : public ::testing::TestWithParam<RefusedCase> {};

TEST_P(PeRefused, IsNoImage) {
  std::string file = GetParam().make();
  integrity::ImageLayout layout{};
  EXPECT_EQ(integrity::ReadPeLayout(ReadFrom, &file, layout), ReadResult::NoImage);
}

INSTANTIATE_TEST_SUITE_P(
    Files, PeRefused,
    ::testing::Values(
        RefusedCase{"Empty", [] { return std::string(); }},
        RefusedCase{"NoMzSignature", [] { return WithBytes(0, 'X', 1); }},
        RefusedCase{"NewHeaderPointerBeyondTheFile", [] { return WithBytes(0x3C, 0x10000, 4); }},
        RefusedCase{"NoPeSignature", [] { return WithBytes(PeOffset + 1, 'X', 1); }},
        RefusedCase{"I386Machine", [] { return WithShape([](Shape& s) { s.machine = 0x14C; }); }},
        RefusedCase{"Pe32Magic", [] { return WithShape([](Shape& s) { s.magic = 0x10B; }); }},
        RefusedCase{"NoSections", [] { return WithShape([](Shape& s) { s.sections.clear(); }); }},
        RefusedCase{"MoreSectionsThanTheLayoutHolds",
                    [] { return PeImage(WithSections(MostSections + 1)); }},
        RefusedCase{"OptionalHeaderWithoutItsFixedFields",
                    [] { return WithShape([](Shape& s) { s.optionalLength = 111; }); }},
        RefusedCase{"CutInsideTheFileHeader",
                    [] { return PeImage(Shape{}).substr(0, FileHeaderAt + 10); }},
        RefusedCase{"CutInsideTheOptionalHeader",
                    [] { return PeImage(Shape{}).substr(0, OptionalAt + 100); }},
        RefusedCase{"CutInsideTheSectionTable",
                    [] { return PeImage(Shape{}).substr(0, OptionalAt + 240 + 40 + 20); }}),
    [](const ::testing::TestParamInfo<RefusedCase>& info) { return std::string(info.param.name); });

// The whole check on a stamped image, as pelu-id.exe makes it of its own file.
class PeStamped : public ::testing::Test {
 protected:
  void Write(const Shape& shape) {
    WriteFileBytes(image_, PutStamp(PeImage(shape), StampOffset));
    Stamp(image_, integrity::ReadPeLayout);
  }
  integrity::Verdict Check() {
    return integrity::CheckFile(file_calls::Calls{}, image_.c_str(), integrity::ReadPeLayout);
  }
  [[nodiscard]] const std::filesystem::path& Image() const { return image_; }

 private:
  TempDirScope dir_;
  std::filesystem::path image_ = dir_.path() / "pelu-id.exe";
};

struct ChangedByte {
  const char* what;
  std::size_t offset;
  integrity::Verdict verdict;
};

std::ostream& operator<<(std::ostream& out, const ChangedByte& c) { return out << c.what; }

class PeChangedByte : public PeStamped, public ::testing::WithParamInterface<ChangedByte> {};

TEST_P(PeChangedByte, OnlyTheHeadersAndTheSectionsCountButCheckSumAndCertificateEntry) {
  Write(Shape{});
  ASSERT_EQ(Check(), integrity::Verdict::Intact);
  FlipByte(Image(), GetParam().offset);
  EXPECT_EQ(Check(), GetParam().verdict) << GetParam().what;
}

INSTANTIATE_TEST_SUITE_P(
    Offsets, PeChangedByte,
    ::testing::Values(
        ChangedByte{"CheckSum", CheckSumAt + 3, integrity::Verdict::Intact},
        ChangedByte{"certificate entry's offset", CertificateEntryAt, integrity::Verdict::Intact},
        ChangedByte{"certificate entry's size", CertificateEntryAt + 7, integrity::Verdict::Intact},
        ChangedByte{"gap after the headers", HeadersEnd + 0x10, integrity::Verdict::Intact},
        ChangedByte{"tail behind the sections", DataOffset + DataSize + 0x10,
                    integrity::Verdict::Intact},
        ChangedByte{"DOS header", 0x10, integrity::Verdict::Damaged},
        ChangedByte{"time stamp", FileHeaderAt + 4, integrity::Verdict::Damaged},
        ChangedByte{"import table entry", DirectoriesAt + 8 + 1, integrity::Verdict::Damaged},
        ChangedByte{"entry after the certificate's", CertificateEntryAt + 8,
                    integrity::Verdict::Damaged},
        ChangedByte{"section table", OptionalAt + 240 + 8, integrity::Verdict::Damaged},
        ChangedByte{"first section", TextOffset + 5, integrity::Verdict::Damaged},
        ChangedByte{"last byte of the second section", DataOffset + DataSize - 1,
                    integrity::Verdict::Damaged},
        ChangedByte{"stamped digest", StampOffset + integrity::MarkerLength + 3,
                    integrity::Verdict::Damaged}));

// Signing sets CheckSum and the certificate entry and appends the certificate.
TEST_F(PeStamped, SigningKeepsTheStamp) {
  Write(Shape{});
  std::string signedFile = FileBytes(Image());
  PutLittle(signedFile, CheckSumAt, 0x1234ABCD, 4);
  PutLittle(signedFile, CertificateEntryAt, FileEnd, 4);
  PutLittle(signedFile, CertificateEntryAt + 4, 0x100, 4);
  signedFile += PatternBytes(0x100, 5);
  WriteFileBytes(Image(), signedFile);
  EXPECT_EQ(Check(), integrity::Verdict::Intact);
  FlipByte(Image(), TextOffset + 0x20);
  EXPECT_EQ(Check(), integrity::Verdict::Damaged) << "signed, then changed";
}

TEST_F(PeStamped, WithFourDirectoriesTheBytesOfAFifthEntryCount) {
  Shape shape;
  shape.directoryCount = 4;
  Write(shape);
  ASSERT_EQ(Check(), integrity::Verdict::Intact);
  FlipByte(Image(), CertificateEntryAt + 2);
  EXPECT_EQ(Check(), integrity::Verdict::Damaged);
}

TEST_F(PeStamped, ASectionBeyondTheFilesEndIsDamaged) {
  Shape shape;
  shape.sections.emplace_back(FileEnd + 0x100, 0x100);
  WriteFileBytes(Image(), PutStamp(PeImage(shape), StampOffset));
  EXPECT_FALSE(ReadStamp(Image(), integrity::ReadPeLayout).found);
  EXPECT_EQ(Check(), integrity::Verdict::Damaged);
}

}  // namespace
