#pragma once

// What the Windows file calls refuse of a name they have opened, decided from the open
// flags and what the handle turned out to be. Plain code, so that its tests run on Linux.
namespace file_calls {

// What GetFileInformationByHandle says of the handle.
struct OpenedKind {
  bool folder;  // FILE_ATTRIBUTE_DIRECTORY
  bool link;    // FILE_ATTRIBUTE_REPARSE_POINT: a symbolic link or a junction
};

// The errno of the refusal, or 0 when the handle may be used.
int RefusedOpen(int flags, OpenedKind opened);

}  // namespace file_calls
