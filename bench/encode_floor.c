/* The floor of the SAT encoding: CaDiCaL fed only the attack clauses
 * (not both in) of an ICCMA 2023 framework, one binary clause per attack,
 * then one solve call; times the adding and the call, and prints the peak
 * memory of the process. bench/encode_floor.sh builds and runs it.
 *   encode_floor FILE.i23 */
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/resource.h>
#include <time.h>

void* ipasir_init(void);
void ipasir_add(void* s, int lit);
int ipasir_solve(void* s);

static double now(void) {
  struct timespec t;
  clock_gettime(CLOCK_MONOTONIC, &t);
  return t.tv_sec + t.tv_nsec * 1e-9;
}

int main(int argc, char** argv) {
  if (argc != 2) {
    fprintf(stderr, "usage: %s FILE.i23\n", argv[0]);
    return 2;
  }
  FILE* f = fopen(argv[1], "r");
  if (!f) {
    perror(argv[1]);
    return 1;
  }
  size_t cap = 1 << 20, m = 0;
  int* att = malloc(2 * cap * sizeof(int));
  char line[256];
  long n = 0;
  while (fgets(line, sizeof line, f)) {
    if (line[0] == '#') continue;
    if (line[0] == 'p') {
      n = strtol(line + 4, NULL, 10);
      continue;
    }
    char* e;
    const long a = strtol(line, &e, 10), b = strtol(e, NULL, 10);
    if (a <= 0 || b <= 0) continue;
    if (m == cap) att = realloc(att, 2 * (cap *= 2) * sizeof(int));
    att[2 * m] = (int)a;
    att[2 * m + 1] = (int)b;
    ++m;
  }
  fclose(f);
  struct rusage ru;
  getrusage(RUSAGE_SELF, &ru);
  const long read_kb = ru.ru_maxrss;
  const double t0 = now();
  void* s = ipasir_init();
  for (size_t i = 0; i < m; ++i) {
    ipasir_add(s, -att[2 * i]);
    ipasir_add(s, -att[2 * i + 1]);
    ipasir_add(s, 0);
  }
  const double t1 = now();
  const int r = ipasir_solve(s);
  const double t2 = now();
  getrusage(RUSAGE_SELF, &ru);
  printf("arguments %ld attacks %zu add_s %.3f solve_s %.3f result %d peak_kb %ld read_kb %ld bytes_per_attack %.0f\n",
         n, m, t1 - t0, t2 - t1, r, ru.ru_maxrss, read_kb, ru.ru_maxrss * 1024.0 / (double)m);
  return 0;
}
