/* The floor that pelu-id's own work sets for its first frame: the libraries it loads, the
   locale's character type, the terminal's description read, then the bytes it is given in
   one write, and a wait as pelu-id waits for a key: pelu_bench_floor BYTES. */
#include <locale.h>
#include <string.h>
#include <term.h>
#include <unistd.h>

int main(int argc, char** argv) {
  setlocale(LC_CTYPE, "");
  int error = 0;
  if (setupterm(NULL, STDOUT_FILENO, &error) != 0) {
    return 1;
  }
  if (argc == 2) {
    write(STDOUT_FILENO, argv[1], strlen(argv[1]));
  }
  for (;;) {
    pause();
  }
}
