/* The floor for a first frame: a program that writes the bytes it is given in one write
   and waits, as pelu-id waits for a key: pelu_bench_baseline BYTES. Built static, with no
   library at all, and dynamic, as the C library's loader starts it. */
#include <string.h>
#include <unistd.h>

int main(int argc, char** argv) {
  if (argc == 2) {
    write(STDOUT_FILENO, argv[1], strlen(argv[1]));
  }
  for (;;) {
    pause();
  }
}
