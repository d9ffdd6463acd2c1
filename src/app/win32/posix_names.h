#pragma once

// The POSIX names the file layer's calls are written in, where Windows' C runtime lacks
// them. Their values are this program's own: only the Windows file calls
// (src/app/win32/system_calls.cpp) read them. The Windows build includes this file
// before every source.

// rand_s, for the temporary file's random name; only declared where asked for before the
// C runtime's headers come in.
#define _CRT_RAND_S  // NOLINT(bugprone-reserved-identifier): the C runtime asks for this name

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/types.h>

#include <cerrno>

using uid_t = short;  // as the C runtime's stat has them
using gid_t = short;

#define AT_FDCWD (-100)
#define AT_SYMLINK_NOFOLLOW 0x100
#define RENAME_NOREPLACE 1U

// Bits the C runtime's own flags leave free.
#define O_NOFOLLOW 0x10000
#define O_NONBLOCK 0x20000
#define O_NOCTTY 0x40000
#define O_CLOEXEC 0x80000
#define O_DIRECTORY 0x100000
#define O_PATH 0x200000

#define F_RDLCK 0
#define F_WRLCK 1

#define S_IFLNK 0xA000
#define S_ISLNK(mode) (((mode)&S_IFMT) == S_IFLNK)
#ifndef S_IRWXG
#define S_IRWXG 0070
#define S_IRGRP 0040
#define S_IWGRP 0020
#define S_IXGRP 0010
#define S_IRWXO 0007
#define S_IROTH 0004
#define S_IWOTH 0002
#define S_IXOTH 0001
#endif

// Numbers the C runtime does not use.
#define EDQUOT 200
#define ENOMEDIUM 201
#define ESTALE 202
