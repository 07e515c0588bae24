/* Yardsticks for the readers, the plain way to read each format:
 *   read_loop FILE        i23: fgets and strtol into two int arrays, with no
 *                         checks beyond what strtol gives;
 *   read_loop --apx FILE  APX: fgets, and for each arg/att line the names
 *                         between "(", "," and ")" hashed (FNV-1a), nothing
 *                         looked up or stored;
 *   read_loop --apx-table FILE
 *                         the same over getline, each hash also put into
 *                         (arg) or read from (att) one table of ints sized
 *                         for the input (a power of two, at least a slot
 *                         for every 16 bytes): the least a reader that maps
 *                         names to ids does, no collisions handled.
 *   cc -O2 -o read_loop read_loop.c && ./read_loop [--apx|--apx-table] FILE
 * Prints "arguments N attacks M", then "loop: Nms" on stderr (the read alone). */
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>

static double now_ms(void) {
  struct timespec t;
  clock_gettime(CLOCK_MONOTONIC, &t);
  return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

static unsigned long long fnv(const char* b, const char* e) {
  unsigned long long h = 1469598103934665603ull;
  for (; b < e; ++b) h = (h ^ (unsigned char)*b) * 1099511628211ull;
  return h;
}

static int apx(const char* path) {
  const double start = now_ms();
  FILE* f = fopen(path, "r");
  if (!f) {
    perror(path);
    return 1;
  }
  char line[4096];
  size_t args = 0, atts = 0;
  unsigned long long sum = 0;
  while (fgets(line, sizeof line, f)) {
    if (line[0] != 'a' || line[3] != '(') continue;
    char* q = strchr(line, ')');
    if (!q) continue;
    if (line[1] == 'r' && line[2] == 'g') {
      sum += fnv(line + 4, q);
      ++args;
    } else if (line[1] == 't' && line[2] == 't') {
      char* c = strchr(line, ',');
      if (!c) continue;
      sum += fnv(line + 4, c) ^ fnv(c + 1, q);
      ++atts;
    }
  }
  fclose(f);
  const double ms = now_ms() - start;
  printf("arguments %zu attacks %zu (hash sum %llx)\n", args, atts, sum);
  fprintf(stderr, "loop: %.0fms\n", ms);
  return 0;
}

static int apx_table(const char* path) {
  const double start = now_ms();
  FILE* f = fopen(path, "r");
  if (!f) {
    perror(path);
    return 1;
  }
  fseek(f, 0, SEEK_END);
  const long bytes = ftell(f);
  rewind(f);
  size_t slots = 1024;
  while (slots < (size_t)bytes / 16) slots *= 2;
  const size_t mask = slots - 1;
  unsigned* table = calloc(slots, sizeof *table);
  char* line = NULL;
  size_t cap = 0;
  ssize_t len;
  size_t args = 0, atts = 0;
  unsigned long long sum = 0;
  while ((len = getline(&line, &cap, f)) > 0) {
    if (len < 4 || line[0] != 'a' || line[3] != '(') continue;
    char* q = strchr(line, ')');
    if (!q) continue;
    if (line[1] == 'r' && line[2] == 'g') {
      table[fnv(line + 4, q) & mask] = (unsigned)++args;
    } else if (line[1] == 't' && line[2] == 't') {
      char* c = strchr(line, ',');
      if (!c) continue;
      sum += table[fnv(line + 4, c) & mask] ^ table[fnv(c + 1, q) & mask];
      ++atts;
    }
  }
  free(line);
  fclose(f);
  const double ms = now_ms() - start;
  printf("arguments %zu attacks %zu (sum %llx)\n", args, atts, sum);
  fprintf(stderr, "loop: %.0fms\n", ms);
  free(table);
  return 0;
}

int main(int argc, char** argv) {
  if (argc == 3 && strcmp(argv[1], "--apx") == 0) return apx(argv[2]);
  if (argc == 3 && strcmp(argv[1], "--apx-table") == 0) return apx_table(argv[2]);
  if (argc != 2) {
    fprintf(stderr, "usage: %s [--apx|--apx-table] FILE\n", argv[0]);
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
