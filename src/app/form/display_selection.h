#pragma once

#include <cstdint>

#include "console/byte_string.h"
#include "console/screen_buffer.h"

// The scheme the rest of the run draws with.
extern std::uint16_t SavedVideoMode;
extern Attr LabelAttr;
extern Attr NormalAttr;
extern Attr TitleAttr;

void SelectMonochrome();
// Settles the scheme from the first parameter, the display and, on a colour display,
// the answer to the colour test.
void ChooseDisplayScheme(const ByteString& firstParameter);
