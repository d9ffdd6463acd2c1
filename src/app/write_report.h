#pragma once

#include <cstdint>

#include "console/byte_string.h"

// "DOS-Fehler #n beim Schreiben aufgetreten!": how both the form and the unattended mode
// report a failed write.
ByteString WriteErrorReport(std::int16_t dosError);
