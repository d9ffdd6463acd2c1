#include "app/main_routine.h"

#include "app/display_selection.h"
#include "app/id_form.h"

void MainRoutine(const ByteString& firstParameter, const IdLineSet& initialLines) {
  ChooseDisplayScheme(firstParameter);
  EnterIdentification(initialLines);
}
