#pragma once

#include <string>

// One stored line of pelu.ID: the text padded to 32 bytes, then CR LF.
inline std::string Line(const std::string& text) {
  return text + std::string(32 - text.size(), ' ') + "\r\n";
}

// Some other program's file of that name, for the overwrite question.
inline const std::string OldContent = "OLD CONTENT, NOT OURS\r\n";
