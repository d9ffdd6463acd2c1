#pragma once

#include <cstdint>

#include "console/byte_string.h"

// DOS error numbers as the run-time's pending I/O result reports them.
inline constexpr std::int16_t DosTooManyOpenFiles = 4;
inline constexpr std::int16_t DosAccessDenied = 5;   // also: another run holds the file
inline constexpr std::int16_t DosDiskFull = 101;     // fewer bytes stored than given
inline constexpr std::int16_t DosFileNotOpen = 103;  // the create failed, so nothing was open
inline constexpr std::int16_t DosWriteProtected = 150;
inline constexpr std::int16_t DosDriveNotReady = 152;
// The file was written over in place and its old content could not be put back.
inline constexpr std::int16_t DosDataError = 154;
inline constexpr std::int16_t DosWriteFault = 160;
inline constexpr std::int16_t DosGeneralFailure = 162;
// Not a DOS number: the new file has the name, but the folder's sync failed, so a crash
// could still bring back what was there before.
inline constexpr std::int16_t DosNotConfirmed = 170;

// The number for a failed file call with this errno.
std::int16_t DosErrorFor(int errorNumber);

// "DOS-Fehler #n beim Schreiben aufgetreten!": how both the form and the unattended mode
// report a failed write.
ByteString WriteErrorReport(std::int16_t dosError);
