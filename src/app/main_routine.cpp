#include "app/main_routine.h"

#include "app/display_selection.h"
#include "app/id_form.h"
#include "console/console.h"

void MainRoutine(const ByteString& firstParameter) {
  ChooseDisplayScheme(firstParameter);
  EnterIdentification();
}
