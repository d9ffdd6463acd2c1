// Runs a program and writes its peak resident memory in kilobytes (ru_maxrss) and the
// processor time it used in microseconds (user and system) to a file:
// pelu_bench_rss FILE PROGRAM [ARGUMENT...]. The benchmark starts programs through this
// small process because a child's peak counts the pages it had before its exec: forked
// from the benchmark itself, it would inherit the benchmark's size.
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fputs("usage: pelu_bench_rss FILE PROGRAM [ARGUMENT...]\n", stderr);
    return 125;
  }
  pid_t child = fork();
  if (child < 0) {
    return 126;
  }
  if (child == 0) {
    execv(argv[2], argv + 2);
    _exit(127);
  }
  int status = 0;
  rusage usage{};
  while (wait4(child, &status, 0, &usage) < 0) {
    if (errno != EINTR) {
      return 126;
    }
  }
  if (std::FILE* out = std::fopen(argv[1], "w")) {
    long cpu = (usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1000000L + usage.ru_utime.tv_usec +
               usage.ru_stime.tv_usec;
    std::fprintf(out, "%ld %ld\n", usage.ru_maxrss, cpu);
    std::fclose(out);
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}
