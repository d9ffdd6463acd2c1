/* Sends a console control event to a running program the way Windows does when its window
   closes, the user logs off or the system shuts down: a thread started in the program at
   CtrlRoutine, which runs the program's control handlers. Wine sends no such event of its
   own. Usage: control_event EVENT PROGRAM, PROGRAM the full Windows name of the program
   file, which picks the process. Exits 0 once the thread is started, 1 on a misuse, 2 when
   no process runs that file, 3 when the thread could not be started. */
#include <windows.h>
/* tlhelp32.h needs the types of windows.h */
#include <stdlib.h>
#include <tlhelp32.h>
#include <wchar.h>

static DWORD ProcessOf(const wchar_t* program) {
  HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
  PROCESSENTRY32W entry = {.dwSize = sizeof entry};
  DWORD found = 0;
  for (BOOL more = Process32FirstW(snapshot, &entry); more && found == 0;
       more = Process32NextW(snapshot, &entry)) {
    HANDLE process = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, entry.th32ProcessID);
    wchar_t name[MAX_PATH];
    DWORD length = MAX_PATH;
    if (process != NULL && QueryFullProcessImageNameW(process, 0, name, &length) &&
        _wcsicmp(name, program) == 0) {
      found = entry.th32ProcessID;
    }
    if (process != NULL) {
      CloseHandle(process);
    }
  }
  CloseHandle(snapshot);
  return found;
}

int wmain(int argc, wchar_t** argv) {
  if (argc != 3) {
    return 1;
  }
  const DWORD event = (DWORD)wcstoul(argv[1], NULL, 10);
  const DWORD id = ProcessOf(argv[2]);
  if (id == 0) {
    return 2;
  }
  /* kernelbase lies at the same address in every process. */
  FARPROC routine = GetProcAddress(GetModuleHandleW(L"kernelbase.dll"), "CtrlRoutine");
  HANDLE process = OpenProcess(PROCESS_CREATE_THREAD | PROCESS_QUERY_INFORMATION |
                                   PROCESS_VM_OPERATION | PROCESS_VM_WRITE | PROCESS_VM_READ,
                               FALSE, id);
  if (routine == NULL || process == NULL) {
    return 3;
  }
  HANDLE thread =
      CreateRemoteThread(process, NULL, 0, (LPTHREAD_START_ROUTINE)(void (*)(void))routine,
                         (LPVOID)(ULONG_PTR)event, 0, NULL);
  if (thread == NULL) {
    return 3;
  }
  CloseHandle(thread);
  CloseHandle(process);
  return 0;
}
