#include "app/main_routine.h"

#include "app/display_selection.h"
#include "console/console.h"

void MainRoutine(const ByteString& firstParameter) {
  ChooseDisplayScheme(firstParameter);
  console::SetVideoMode(SavedVideoMode);
  console::EndProgram(0);
}
