#include "app/main_routine.h"

#include "app/display_selection.h"
#include "app/id_form.h"
#include "app/integrity.h"
#include "console/console.h"

void MainRoutine(const ByteString& firstParameter, IdFolder& folder) {
  CheckProgramFile(folder.calls);
  OpenIdFolder(CurrentFolder, folder);
  ChooseDisplayScheme(firstParameter);
  EnterIdentification(folder);
}
