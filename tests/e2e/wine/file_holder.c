/* Another program's short hold on pelu-id's files, as indexers, sync clients, backup tools
   and virus scanners take it: the file opened without FILE_SHARE_DELETE for a while.
   Usage: file_holder MODE TARGET MS COMMANDLINE [THEN_MS THEN_COMMANDLINE]
     hold   TARGET is a file, held from before the command starts, for MS ms or until the
            command ends;
     watch  TARGET is a folder: each file that appears in it is held for MS ms;
     kill   TARGET is a file, held while the command runs; the command is killed after
            MS ms (TerminateProcess, exit code 9), and then the file let go;
     run    nothing is held (TARGET and MS are not read).
   Runs COMMANDLINE, and THEN_COMMANDLINE (to its end) THEN_MS ms after its start; waits
   for its end and prints "elapsed N" (milliseconds from its start to its end); exits with
   its exit code, or 100 on a misuse or a failed start. */
#include <windows.h>
/* the C headers after the types of windows.h */
#include <stdio.h>
#include <wchar.h>

enum { MaxFiles = 64 };

static const wchar_t* folder;
static DWORD holdMs;
static volatile LONG stop;

/* Polls the folder every millisecond; a name seen for the first time is opened at once. */
static DWORD WINAPI Watch(void* unused) {
  (void)unused;
  wchar_t seen[MaxFiles][MAX_PATH];
  HANDLE held[MaxFiles];
  ULONGLONG openedAt[MaxFiles];
  int count = 0;
  wchar_t pattern[MAX_PATH];
  swprintf(pattern, MAX_PATH, L"%ls\\*", folder);
  while (!stop || count > 0) {
    WIN32_FIND_DATAW entry;
    HANDLE find = stop ? INVALID_HANDLE_VALUE : FindFirstFileW(pattern, &entry);
    for (BOOL more = find != INVALID_HANDLE_VALUE; more; more = FindNextFileW(find, &entry)) {
      if ((entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
        continue;
      }
      int known = 0;
      for (int i = 0; i < count && !known; ++i) {
        known = wcscmp(seen[i], entry.cFileName) == 0;
      }
      if (!known && count < MaxFiles) {
        wchar_t path[MAX_PATH];
        swprintf(path, MAX_PATH, L"%ls\\%ls", folder, entry.cFileName);
        HANDLE file = CreateFileW(path, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, NULL,
                                  OPEN_EXISTING, 0, NULL);
        if (file != INVALID_HANDLE_VALUE) {
          wcscpy(seen[count], entry.cFileName);
          held[count] = file;
          openedAt[count] = GetTickCount64();
          ++count;
        }
      }
    }
    if (find != INVALID_HANDLE_VALUE) {
      FindClose(find);
    }
    for (int i = 0; i < count; ++i) {
      if (held[i] != NULL && GetTickCount64() - openedAt[i] >= holdMs) {
        CloseHandle(held[i]);
        held[i] = NULL;
      }
    }
    int open = 0;
    for (int i = 0; i < count; ++i) {
      open += held[i] != NULL;
    }
    if (stop && open == 0) {
      break;
    }
    Sleep(1);
  }
  return 0;
}

int wmain(int argc, wchar_t** argv) {
  if (argc != 5 && argc != 7) {
    return 100;
  }
  const wchar_t* mode = argv[1];
  holdMs = (DWORD)_wtoi(argv[3]);
  HANDLE held = INVALID_HANDLE_VALUE;
  HANDLE watcher = NULL;
  const int kill = wcscmp(mode, L"kill") == 0;
  if (wcscmp(mode, L"hold") == 0 || kill) {
    held = CreateFileW(argv[2], GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, NULL,
                       OPEN_EXISTING, 0, NULL);
    if (held == INVALID_HANDLE_VALUE) {
      return 100;
    }
  } else if (wcscmp(mode, L"watch") == 0) {
    folder = argv[2];
    watcher = CreateThread(NULL, 0, Watch, NULL, 0, NULL);
    Sleep(20); /* its first look at the folder */
  } else if (wcscmp(mode, L"run") != 0) {
    return 100;
  }
  STARTUPINFOW startup = {.cb = sizeof startup};
  PROCESS_INFORMATION process;
  const ULONGLONG start = GetTickCount64();
  if (!CreateProcessW(NULL, argv[4], NULL, NULL, TRUE, 0, NULL, NULL, &startup, &process)) {
    return 100;
  }
  if (argc == 7) {
    Sleep((DWORD)_wtoi(argv[5]));
    STARTUPINFOW thenStartup = {.cb = sizeof thenStartup};
    PROCESS_INFORMATION then;
    if (CreateProcessW(NULL, argv[6], NULL, NULL, FALSE, 0, NULL, NULL, &thenStartup, &then)) {
      WaitForSingleObject(then.hProcess, INFINITE);
      CloseHandle(then.hProcess);
      CloseHandle(then.hThread);
    }
  }
  if (held != INVALID_HANDLE_VALUE) {
    /* Held until the time is up or the command has ended. */
    WaitForSingleObject(process.hProcess, holdMs);
    if (kill) {
      TerminateProcess(process.hProcess, 9);
      WaitForSingleObject(process.hProcess, INFINITE);
    }
    CloseHandle(held);
  }
  WaitForSingleObject(process.hProcess, INFINITE);
  const ULONGLONG elapsed = GetTickCount64() - start;
  DWORD code = 100;
  GetExitCodeProcess(process.hProcess, &code);
  InterlockedExchange(&stop, 1);
  if (watcher != NULL) {
    WaitForSingleObject(watcher, INFINITE);
  }
  printf("elapsed %llu\n", elapsed);
  fflush(stdout);
  return (int)code;
}
