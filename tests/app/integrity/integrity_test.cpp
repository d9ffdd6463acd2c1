#include "app/integrity/integrity.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <link.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <ostream>
#include <string>

#include "app/integrity/stamped_image.h"
#include "support/temp_dir.h"

namespace {

using ElfHeader = ElfW(Ehdr);
using ProgramHeader = ElfW(Phdr);
using SectionHeader = ElfW(Shdr);

// Where a small ELF-like image keeps its parts: the headers and a code segment with the
// stamp in it from offset 0, a second loaded segment, then bytes nothing loads, as a
// symbol table would be.
constexpr std::size_t PhdrOffset = sizeof(ElfHeader);
constexpr std::size_t CodeOffset = 0x100;
constexpr std::size_t StampOffset = 0x180;
constexpr std::size_t CodeEnd = 0x400;
constexpr std::size_t DataOffset = 0x1000;
constexpr std::size_t DataEnd = 0x1200;
constexpr std::size_t UnloadedOffset = 0x1200;
constexpr std::size_t FileEnd = 0x1400;

// An image of this machine's ELF class; segments are (offset, file size) pairs, the
// gaps hold patterned bytes and the stamp is placed where the caller puts it.
std::string Image(std::size_t fileEnd,
                  std::initializer_list<std::pair<std::size_t, std::size_t>> segments) {
  std::string file = PatternBytes(fileEnd, 7);
  ElfHeader header{};
  std::memcpy(header.e_ident, ELFMAG, SELFMAG);
#if __SIZEOF_POINTER__ == 8
  header.e_ident[EI_CLASS] = ELFCLASS64;
#else
  header.e_ident[EI_CLASS] = ELFCLASS32;
#endif
  header.e_ident[EI_DATA] = ELFDATA2LSB;
  header.e_ident[EI_VERSION] = EV_CURRENT;
  header.e_type = ET_DYN;
  header.e_entry = CodeOffset;
  header.e_phoff = PhdrOffset;
  header.e_shoff = UnloadedOffset;
  header.e_ehsize = sizeof(ElfHeader);
  header.e_phentsize = sizeof(ProgramHeader);
  header.e_phnum = static_cast<decltype(header.e_phnum)>(segments.size());
  header.e_shentsize = sizeof(SectionHeader);
  header.e_shnum = 4;
  header.e_shstrndx = 3;
  std::memcpy(file.data(), &header, sizeof header);
  std::size_t at = PhdrOffset;
  for (auto [offset, size] : segments) {
    ProgramHeader segment{};
    segment.p_type = PT_LOAD;
    segment.p_offset = offset;
    segment.p_vaddr = offset;
    segment.p_filesz = size;
    segment.p_memsz = size;
    std::memcpy(file.data() + at, &segment, sizeof segment);
    at += sizeof segment;
  }
  return file;
}

std::string Unstamped() {
  return Image(FileEnd, {{0, CodeEnd}, {DataOffset, DataEnd - DataOffset}});
}

std::string SmallImage() { return PutStamp(Unstamped(), StampOffset); }

class IntegrityImage : public ::testing::Test {
 protected:
  TempDirScope dir;
  std::filesystem::path image = dir.path() / "image";
};

TEST_F(IntegrityImage, FindsTheStampAndStampingMakesTheImageIntact) {
  WriteFileBytes(image, SmallImage());
  integrity::ImageStamp before = ReadStamp(image);
  EXPECT_TRUE(before.readable);
  ASSERT_TRUE(before.found);
  EXPECT_EQ(before.digestOffset, static_cast<std::int64_t>(StampOffset + integrity::MarkerLength));
  EXPECT_EQ(before.stored, integrity::Digest{}) << "what the file holds before stamping";
  EXPECT_EQ(integrity::CheckFile(file_calls::Calls{}, image.c_str()), integrity::Verdict::Damaged)
      << "an image never stamped is no intact image";

  Stamp(image);
  integrity::ImageStamp after = ReadStamp(image);
  EXPECT_EQ(after.stored, before.computed);
  EXPECT_EQ(after.computed, before.computed) << "the stamp itself counts as zeros";
  EXPECT_EQ(integrity::CheckFile(file_calls::Calls{}, image.c_str()), integrity::Verdict::Intact);
}

struct ChangedByte {
  const char* what;
  std::size_t offset;
  integrity::Verdict verdict;
};

std::ostream& operator<<(std::ostream& out, const ChangedByte& c) { return out << c.what; }

class IntegrityChangedByte : public IntegrityImage,
                             public ::testing::WithParamInterface<ChangedByte> {};

TEST_P(IntegrityChangedByte, OnlyLoadedBytesCount) {
  WriteFileBytes(image, SmallImage());
  Stamp(image);
  FlipByte(image, GetParam().offset);
  EXPECT_EQ(integrity::CheckFile(file_calls::Calls{}, image.c_str()), GetParam().verdict)
      << GetParam().what;
}

INSTANTIATE_TEST_SUITE_P(
    Offsets, IntegrityChangedByte,
    ::testing::Values(
        ChangedByte{"code", CodeOffset + 5, integrity::Verdict::Damaged},
        ChangedByte{"last byte of the code segment", CodeEnd - 1, integrity::Verdict::Damaged},
        ChangedByte{"second segment", DataOffset + 0x20, integrity::Verdict::Damaged},
        ChangedByte{"entry point", offsetof(ElfHeader, e_entry), integrity::Verdict::Damaged},
        ChangedByte{"segment size", PhdrOffset + offsetof(ProgramHeader, p_filesz),
                    integrity::Verdict::Damaged},
        ChangedByte{"second segment's program header", PhdrOffset + sizeof(ProgramHeader) + 1,
                    integrity::Verdict::Damaged},
        ChangedByte{"marker", StampOffset + 3, integrity::Verdict::Damaged},
        ChangedByte{"stamped digest", StampOffset + integrity::MarkerLength + 31,
                    integrity::Verdict::Damaged},
        ChangedByte{"gap between the segments", CodeEnd + 8, integrity::Verdict::Intact},
        ChangedByte{"unloaded tail", UnloadedOffset + 0x40, integrity::Verdict::Intact},
        ChangedByte{"section header offset", offsetof(ElfHeader, e_shoff),
                    integrity::Verdict::Intact},
        ChangedByte{"section header count", offsetof(ElfHeader, e_shnum),
                    integrity::Verdict::Intact},
        ChangedByte{"section name table index", offsetof(ElfHeader, e_shstrndx),
                    integrity::Verdict::Intact}));

TEST_F(IntegrityImage, AStampAcrossTwoReadsBehindAPartialMarkerIsFound) {
  const std::size_t end = 3 * integrity::ReadChunkLength;
  const std::size_t at = integrity::ReadChunkLength - 5;
  std::string file = PutStamp(Image(end, {{0, end}}), at);
  // A run of the marker's first bytes just before it must not hide it.
  file.replace(at - 7, 7, Marker().substr(0, 7));
  WriteFileBytes(image, file);
  integrity::ImageStamp stamp = ReadStamp(image);
  ASSERT_TRUE(stamp.found);
  EXPECT_EQ(stamp.digestOffset, static_cast<std::int64_t>(at + integrity::MarkerLength));
  Stamp(image);
  EXPECT_EQ(integrity::CheckFile(file_calls::Calls{}, image.c_str()), integrity::Verdict::Intact);
  FlipByte(image, 2 * integrity::ReadChunkLength + 1);
  EXPECT_EQ(integrity::CheckFile(file_calls::Calls{}, image.c_str()), integrity::Verdict::Damaged);
}

struct UnstampedCase {
  const char* name;
  std::string (*make)();
};

std::ostream& operator<<(std::ostream& out, const UnstampedCase& c) { return out << c.name; }

class IntegrityNoStamp : public IntegrityImage,
                         public ::testing::WithParamInterface<UnstampedCase> {};

TEST_P(IntegrityNoStamp, NoSingleWholeStampIsNoStampAndDamaged) {
  WriteFileBytes(image, GetParam().make());
  EXPECT_FALSE(ReadStamp(image).found);
  EXPECT_EQ(integrity::CheckFile(file_calls::Calls{}, image.c_str()), integrity::Verdict::Damaged);
}

INSTANTIATE_TEST_SUITE_P(
    Files, IntegrityNoStamp,
    ::testing::Values(
        UnstampedCase{"NoStamp", Unstamped},
        UnstampedCase{
            "TwoStamps",
            [] { return PutStamp(PutStamp(Unstamped(), StampOffset), DataOffset + 0x10); }},
        UnstampedCase{"StampOnlyInTheUnloadedTail",
                      [] { return PutStamp(Unstamped(), UnloadedOffset + 0x10); }},
        UnstampedCase{"DigestCutOffByTheSegmentsEnd",
                      [] { return PutStamp(Unstamped(), CodeEnd - integrity::MarkerLength - 4); }}),
    [](const ::testing::TestParamInfo<UnstampedCase>& info) {
      return std::string(info.param.name);
    });

struct FileCase {
  const char* name;
  // The file from the image stamped as the build stamps it.
  std::string (*make)(const std::string& stamped);
};

std::ostream& operator<<(std::ostream& out, const FileCase& c) { return out << c.name; }

class IntegrityNoWholeImage : public IntegrityImage,
                              public ::testing::WithParamInterface<FileCase> {};

TEST_P(IntegrityNoWholeImage, IsDamaged) {
  WriteFileBytes(image, SmallImage());
  Stamp(image);
  WriteFileBytes(image, GetParam().make(FileBytes(image)));
  EXPECT_EQ(integrity::CheckFile(file_calls::Calls{}, image.c_str()), integrity::Verdict::Damaged);
}

INSTANTIATE_TEST_SUITE_P(
    Files, IntegrityNoWholeImage,
    ::testing::Values(
        FileCase{"CutInsideTheSecondSegment",
                 [](const std::string& stamped) { return stamped.substr(0, DataOffset + 0x10); }},
        FileCase{"CutInsideTheProgramHeaders",
                 [](const std::string& stamped) { return stamped.substr(0, PhdrOffset + 4); }},
        FileCase{"Empty", [](const std::string&) { return std::string(); }},
        FileCase{"NoElfMagic",
                 [](const std::string& stamped) { return "#!/bin/sh\n" + stamped.substr(10); }}),
    [](const ::testing::TestParamInfo<FileCase>& info) { return std::string(info.param.name); });

TEST_F(IntegrityImage, AFileThatCannotBeReadIsUnreadable) {
  EXPECT_EQ(integrity::CheckFile(file_calls::Calls{}, (dir.path() / "missing").c_str()),
            integrity::Verdict::Unreadable);
  std::filesystem::create_directory(image);
  EXPECT_EQ(integrity::CheckFile(file_calls::Calls{}, image.c_str()),
            integrity::Verdict::Unreadable);
}

// A linked program: a copy of this test program, stamped as the build stamps pelu-id.
class IntegrityProgram : public IntegrityImage {
 protected:
  void SetUp() override {
    std::filesystem::copy_file("/proc/self/exe", image);
    Stamp(image);
  }

  // The file offset of the middle of a section, from the section headers; 0 when the
  // program has no such section.
  std::size_t MiddleOf(const char* name) {
    int fd = open(image.c_str(), O_RDONLY);
    EXPECT_GE(fd, 0);
    ElfHeader header{};
    SectionHeader names{};
    EXPECT_EQ(pread(fd, &header, sizeof header, 0), static_cast<ssize_t>(sizeof header));
    EXPECT_EQ(pread(fd, &names, sizeof names,
                    static_cast<off_t>(header.e_shoff + header.e_shstrndx * sizeof(SectionHeader))),
              static_cast<ssize_t>(sizeof names));
    std::size_t middle = 0;
    for (int i = 0; i < header.e_shnum && middle == 0; ++i) {
      SectionHeader section{};
      char sectionName[32]{};
      EXPECT_EQ(pread(fd, &section, sizeof section,
                      static_cast<off_t>(header.e_shoff + i * sizeof(SectionHeader))),
                static_cast<ssize_t>(sizeof section));
      EXPECT_GT(pread(fd, sectionName, sizeof sectionName - 1,
                      static_cast<off_t>(names.sh_offset + section.sh_name)),
                0);
      if (std::strcmp(sectionName, name) == 0) {
        middle = section.sh_offset + section.sh_size / 2;
      }
    }
    close(fd);
    return middle;
  }
};

struct SectionCase {
  const char* section;
  integrity::Verdict verdict;
};

std::ostream& operator<<(std::ostream& out, const SectionCase& c) { return out << c.section; }

class IntegrityProgramSection : public IntegrityProgram,
                                public ::testing::WithParamInterface<SectionCase> {};

TEST_P(IntegrityProgramSection, AChangedByteCountsWhereTheSectionIsLoaded) {
  ASSERT_EQ(integrity::CheckFile(file_calls::Calls{}, image.c_str()), integrity::Verdict::Intact);
  const std::size_t middle = MiddleOf(GetParam().section);
  if (middle == 0 && std::string(GetParam().section) == ".debug_info") {
    GTEST_SKIP() << "no debug info in this build type";
  }
  ASSERT_NE(middle, 0U);
  FlipByte(image, middle);
  EXPECT_EQ(integrity::CheckFile(file_calls::Calls{}, image.c_str()), GetParam().verdict);
}

INSTANTIATE_TEST_SUITE_P(Sections, IntegrityProgramSection,
                         ::testing::Values(SectionCase{".text", integrity::Verdict::Damaged},
                                           SectionCase{".rodata", integrity::Verdict::Damaged},
                                           SectionCase{".symtab", integrity::Verdict::Intact},
                                           SectionCase{".strtab", integrity::Verdict::Intact},
                                           SectionCase{".debug_info", integrity::Verdict::Intact}),
                         [](const ::testing::TestParamInfo<SectionCase>& info) {
                           return std::string(info.param.section + 1);
                         });

TEST_F(IntegrityProgram, StrippingKeepsTheStamp) {
  std::filesystem::path stripped = dir.path() / "stripped";
  std::filesystem::copy_file(image, stripped);
  ASSERT_EQ(std::system(("strip " + stripped.string()).c_str()), 0);
  EXPECT_LT(std::filesystem::file_size(stripped), std::filesystem::file_size(image));
  EXPECT_EQ(integrity::CheckFile(file_calls::Calls{}, stripped.c_str()),
            integrity::Verdict::Intact);
}

}  // namespace
