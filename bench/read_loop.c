/* Yardstick for the i23 reader: the plain way to read an i23 file, fgets and
 * strtol into two int arrays, with no checks beyond what strtol gives.
 *   cc -O2 -o read_loop read_loop.c && ./read_loop FILE
 * Prints "attacks M", then "loop: Nms" on stderr (the read alone). */
#include <stdio.h>
#include <stdlib.h>
#include <time.h>

static double now_ms(void) {
  struct timespec t;
  clock_gettime(CLOCK_MONOTONIC, &t);
  return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

int main(int argc, char** argv) {
  if (argc != 2) {
    fprintf(stderr, "usage: %s FILE\n", argv[0]);
    return 2;
  }
  const double start = now_ms();
  FILE* f = fopen(argv[1], "r");
  if (!f) {
    perror(argv[1]);
    return 1;
  }
  char line[256];
  size_t cap = 1 << 20, m = 0;
  int* from = malloc(cap * sizeof *from);
  int* to = malloc(cap * sizeof *to);
  long n = -1;
  while (fgets(line, sizeof line, f)) {
    if (line[0] == '#' || line[0] == '\n') continue;
    if (line[0] == 'p') {
      n = strtol(line + 4, NULL, 10);
      continue;
    }
    char* end;
    const long i = strtol(line, &end, 10);
    const long j = strtol(end, NULL, 10);
    if (m == cap) {
      cap *= 2;
      from = realloc(from, cap * sizeof *from);
      to = realloc(to, cap * sizeof *to);
    }
    from[m] = (int)i;
    to[m] = (int)j;
    ++m;
  }
  fclose(f);
  const double ms = now_ms() - start;
  printf("arguments %ld attacks %zu\n", n, m);
  fprintf(stderr, "loop: %.0fms\n", ms);
  free(from);
  free(to);
  return 0;
}
