#pragma once

#include <windows.h>

#include <cstdint>

#include "app/id_file.h"

// Writing pelu.ID over in place, where no new file can be made or filled beside it.
namespace in_place {

// Far more than an identification; a longer file could not be put back whole, so it is
// not written over.
inline constexpr LONGLONG OldContentLimit = 4096;

// The DOS number of the outcome, 0 when the file holds the bytes; where the write fails
// the old content is put back, and 154 says that this failed too.
std::int16_t Write(const wchar_t* name, const IdFileBytes& bytes);

}  // namespace in_place
