/* Argument slots over the IPAFAIR C interface: CYCLES add/delete cycles,
 * each with a fresh argument number attacking the base framework, then
 * PAIRS edit-and-solve pairs, timed before and after the cycles. Prints
 * the resident memory (VmRSS, kB) every quarter of the cycles and the mean
 * milliseconds of a pair on the fresh solver and after the cycles; with
 * recycled slots both stay flat.
 *
 *   slots_bench [CYCLES [PAIRS]]     (defaults 1000000 and 2000)
 */
#define _POSIX_C_SOURCE 200809L
#include <ipafair.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>

enum { BASE = 50 };

static long rss_kb(void) {
  FILE* f = fopen("/proc/self/status", "r");
  char line[256];
  long kb = -1;
  if (!f) return -1;
  while (fgets(line, sizeof line, f))
    if (strncmp(line, "VmRSS:", 6) == 0) kb = strtol(line + 6, NULL, 10);
  fclose(f);
  return kb;
}

static double now(void) {
  struct timespec t;
  clock_gettime(CLOCK_MONOTONIC, &t);
  return t.tv_sec + t.tv_nsec * 1e-9;
}

/* A fresh argument attacking and attacked by base arguments, a credulous
 * question on a base argument, then the argument deleted. */
static double pairs(void* s, int32_t* next, int count) {
  const double t0 = now();
  for (int i = 0; i < count; ++i) {
    const int32_t a = (*next)++;
    ipafair_add_argument(s, a);
    ipafair_add_attack(s, a, 1 + i % BASE);
    ipafair_add_attack(s, 1 + (i * 7) % BASE, a);
    ipafair_assume(s, 1 + (i * 3) % BASE);
    if (ipafair_solve_cred(s) < 0) {
      fprintf(stderr, "solver error\n");
      exit(1);
    }
    ipafair_del_argument(s, a);
  }
  return (now() - t0) * 1000.0 / count;
}

int main(int argc, char** argv) {
  const long cycles = argc > 1 ? atol(argv[1]) : 1000000;
  const int count = argc > 2 ? atoi(argv[2]) : 2000;
  void* s = ipafair_init();
  ipafair_set_semantics(s, preferred);
  /* A ring of BASE arguments with chords. */
  for (int32_t a = 1; a <= BASE; ++a) ipafair_add_argument(s, a);
  for (int32_t a = 1; a <= BASE; ++a) {
    ipafair_add_attack(s, a, a % BASE + 1);
    if (a % 3 == 0) ipafair_add_attack(s, a, (a + 6) % BASE + 1);
  }
  int32_t next = BASE + 1;
  const double before = pairs(s, &next, count);
  printf("cycles\trss_kb\n0\t%ld\n", rss_kb());
  const double t0 = now();
  for (long i = 1; i <= cycles; ++i) {
    const int32_t a = next++;
    ipafair_add_argument(s, a);
    ipafair_add_attack(s, a, 1 + (int32_t)(i % BASE));
    ipafair_del_argument(s, a);
    if (i % (cycles / 4 > 0 ? cycles / 4 : 1) == 0) printf("%ld\t%ld\n", i, rss_kb());
  }
  const double cyc_us = (now() - t0) * 1e6 / (cycles > 0 ? cycles : 1);
  const double after = pairs(s, &next, count);
  printf("cycle_us\t%.3f\npair_ms_fresh\t%.4f\npair_ms_after\t%.4f\nrss_kb_end\t%ld\n", cyc_us, before,
         after, rss_kb());
  ipafair_release(s);
  return 0;
}
