#include "app/id_file/long_path.h"

#include <gtest/gtest.h>

#include <array>
#include <string>

namespace {

using long_path::LongFrom;
using long_path::ToLongForm;

std::u16string LongForm(const std::u16string& full) {
  std::array<char16_t, 1024> out{};
  if (!ToLongForm(full, out.data(), out.size())) {
    return u"(does not fit)";
  }
  return out.data();
}

// A folder name that makes the path exactly length units long.
std::u16string Long(const std::u16string& start, std::size_t length) {
  return start + std::u16string(length - start.size(), u'x');
}

std::string Shown(const std::u16string& text) { return {text.begin(), text.end()}; }

TEST(LongPath, OnlyALongAbsolutePathTakesTheVerbatimForm) {
  struct Case {
    std::u16string full;
    std::u16string form;
  };
  const std::u16string drive = Long(u"C:\\", LongFrom);
  const std::u16string share = Long(u"\\\\server\\share\\", LongFrom);
  const std::u16string verbatim = Long(u"\\\\?\\C:\\", LongFrom + 10);
  const Case cases[] = {
      {u"C:\\Users\\\u0141\u00F3d\u017A\\pelu.ID", u"C:\\Users\\\u0141\u00F3d\u017A\\pelu.ID"},
      {Long(u"C:\\", LongFrom - 1), Long(u"C:\\", LongFrom - 1)},
      {drive, u"\\\\?\\" + drive},
      {Long(u"z:\\", 300), u"\\\\?\\" + Long(u"z:\\", 300)},
      {share, u"\\\\?\\UNC\\" + share.substr(2)},
      // What GetFinalPathNameByHandleW gives has its form already.
      {verbatim, verbatim},
      {Long(u"\\\\?\\UNC\\server\\share\\", 400), Long(u"\\\\?\\UNC\\server\\share\\", 400)},
      {Long(u"\\\\.\\pipe\\", 300), Long(u"\\\\.\\pipe\\", 300)},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(LongForm(c.full), c.form) << Shown(c.full);
  }
}

TEST(LongPath, APathThatDoesNotFitIsRefused) {
  std::array<char16_t, LongFrom + 5> out{};  // the path, the prefix and the NUL
  EXPECT_FALSE(ToLongForm(Long(u"C:\\", LongFrom), out.data(), out.size() - 1));
  EXPECT_TRUE(ToLongForm(Long(u"C:\\", LongFrom), out.data(), out.size()));
  EXPECT_EQ(std::u16string(out.data(), 4), u"\\\\?\\");
  EXPECT_FALSE(ToLongForm(u"C:\\a", out.data(), 4));
  EXPECT_TRUE(ToLongForm(u"C:\\a", out.data(), 5));
}

// The drive a folder was opened on, for a path named by the file's place on its volume.
TEST(LongPath, TheDriveIsFoundOnlyAtTheStart) {
  EXPECT_EQ(long_path::DriveLength(u"C:\\x"), 2U);
  EXPECT_EQ(long_path::DriveLength(u"z:\\"), 2U);
  EXPECT_EQ(long_path::DriveLength(u"\\\\?\\Z:\\tmp"), 6U);
  EXPECT_EQ(long_path::DriveLength(u"\\\\?\\UNC\\server\\share"), 0U);
  EXPECT_EQ(long_path::DriveLength(u"\\\\server\\share\\C:\\"), 0U);
  EXPECT_EQ(long_path::DriveLength(u"C:"), 0U) << "no root: relative to the drive's folder";
  EXPECT_EQ(long_path::DriveLength(u"1:\\"), 0U);
}

}  // namespace
