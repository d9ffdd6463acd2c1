#include "app/main_routine.h"

#include "app/display_selection.h"
#include "app/id_form.h"

void MainRoutine(const ByteString& firstParameter, IdFolder& folder,
                 const IdLineSet& initialLines) {
  ChooseDisplayScheme(firstParameter);
  EnterIdentification(folder, initialLines);
}
