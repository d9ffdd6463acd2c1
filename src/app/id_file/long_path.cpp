#include "app/id_file/long_path.h"

#include <algorithm>

namespace long_path {

namespace {

constexpr std::u16string_view Verbatim = u"\\\\?\\";
constexpr std::u16string_view Device = u"\\\\.\\";
constexpr std::u16string_view Unc = u"\\\\";
constexpr std::u16string_view VerbatimUnc = u"\\\\?\\UNC\\";

bool HasDrive(std::u16string_view path) {
  return path.size() >= 3 && path[1] == u':' && path[2] == u'\\' &&
         ((path[0] >= u'A' && path[0] <= u'Z') || (path[0] >= u'a' && path[0] <= u'z'));
}

}  // namespace

std::size_t DriveLength(std::u16string_view full) {
  const std::size_t start = full.starts_with(Verbatim) ? Verbatim.size() : 0;
  return HasDrive(full.substr(start)) ? start + 2 : 0;
}

bool ToLongForm(std::u16string_view full, char16_t* out, std::size_t capacity) {
  std::u16string_view prefix;
  std::u16string_view rest = full;
  const bool marked = full.starts_with(Verbatim) || full.starts_with(Device);
  if (!marked && full.size() >= LongFrom) {
    if (HasDrive(full)) {
      prefix = Verbatim;
    } else if (full.starts_with(Unc)) {
      prefix = VerbatimUnc;  // \\server\share\... as \\?\UNC\server\share\...
      rest.remove_prefix(Unc.size());
    }
  }
  if (prefix.size() + rest.size() + 1 > capacity) {
    return false;
  }
  char16_t* end = std::copy(prefix.begin(), prefix.end(), out);
  end = std::copy(rest.begin(), rest.end(), end);
  *end = u'\0';
  return true;
}

}  // namespace long_path
