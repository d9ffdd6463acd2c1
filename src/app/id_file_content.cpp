#include "app/id_file.h"

IdFileBytes IdFileContent(const IdLineSet& lines) {
  IdFileBytes bytes{};
  int at = 0;
  for (const IdLine& line : lines) {
    for (int i = 1; i <= IdLineWidth; ++i) {
      bytes[at++] = i <= line.Length() ? line.At(i) : ' ';
    }
    bytes[at++] = '\r';
    bytes[at++] = '\n';
  }
  return bytes;
}
