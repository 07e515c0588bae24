/* The dynamic workload of the ICCMA'25 dynamic track over the IPAFAIR C
 * interface, in three modes on the same seeded sequence:
 *   inc      one solver for the whole run (changes and queries incremental);
 *   scratch  a new solver built from the current framework for every query;
 *   cli      one tarvind process per query on the current framework written
 *            as an i23 file (writing included).
 * The framework (i23) is split at random into thirds: fixed (present, never
 * deleted), present at the start, and absent at the start. 64 rounds, each
 * 32 changes (add an absent argument with its attacks to and from present
 * arguments, or delete a present non-fixed one, half and half) then 16
 * queries (DC-CO, DC-ST, DS-ST or DS-PR of a present argument). Prints the
 * mode, the wall seconds and a digest of the answers, which must agree
 * between modes.
 *
 *   dynamic_bench MODE FILE.af [SEED [TARVIND_BINARY]]
 */
#define _POSIX_C_SOURCE 200809L
#include <ipafair.h>
#include <fcntl.h>
#include <spawn.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

extern char** environ;

enum { CHANGES = 32, QUERIES = 16 };
static int ROUNDS = 64; /* DYNAMIC_BENCH_ROUNDS sets fewer for the densest frameworks */

static uint64_t rng_state;
static uint64_t next_u64(void) { /* splitmix64 */
  uint64_t z = (rng_state += 0x9e3779b97f4a7c15ULL);
  z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
  z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
  return z ^ (z >> 31);
}
static int below(int n) { return (int)(next_u64() % (uint64_t)n); }

typedef struct {
  int n, m;
  int *from, *to;
  int *out_off, *out; /* targets of each argument */
  int *in_off, *in;   /* attackers */
} Graph;

static void read_i23(const char* path, Graph* g) {
  FILE* f = fopen(path, "r");
  if (!f) { perror(path); exit(2); }
  char line[256];
  int cap = 1024;
  g->n = -1; g->m = 0;
  g->from = malloc(sizeof(int) * cap); g->to = malloc(sizeof(int) * cap);
  while (fgets(line, sizeof line, f)) {
    if (line[0] == '#' || line[0] == '\n') continue;
    if (line[0] == 'p') { sscanf(line, "p af %d", &g->n); continue; }
    int a, b;
    if (sscanf(line, "%d %d", &a, &b) != 2) continue;
    if (g->m == cap) {
      cap *= 2;
      g->from = realloc(g->from, sizeof(int) * cap); g->to = realloc(g->to, sizeof(int) * cap);
    }
    g->from[g->m] = a - 1; g->to[g->m] = b - 1; g->m++;
  }
  fclose(f);
  if (g->n < 0) { fprintf(stderr, "%s: no p line\n", path); exit(2); }
  g->out_off = calloc(g->n + 1, sizeof(int)); g->in_off = calloc(g->n + 1, sizeof(int));
  for (int i = 0; i < g->m; ++i) { g->out_off[g->from[i] + 1]++; g->in_off[g->to[i] + 1]++; }
  for (int a = 0; a < g->n; ++a) { g->out_off[a + 1] += g->out_off[a]; g->in_off[a + 1] += g->in_off[a]; }
  g->out = malloc(sizeof(int) * (g->m + 1)); g->in = malloc(sizeof(int) * (g->m + 1));
  int* fo = calloc(g->n, sizeof(int)); int* fi = calloc(g->n, sizeof(int));
  for (int i = 0; i < g->m; ++i) {
    g->out[g->out_off[g->from[i]] + fo[g->from[i]]++] = g->to[i];
    g->in[g->in_off[g->to[i]] + fi[g->to[i]]++] = g->from[i];
  }
  free(fo); free(fi);
}

static const Graph* G;
static char* present;
static int* role; /* 0 fixed, 1 present at the start, 2 absent at the start */

/* The argument with its attacks to and from present arguments. */
static void add_with_attacks(void* s, int x) {
  ipafair_add_argument(s, x + 1);
  for (int i = G->out_off[x]; i < G->out_off[x + 1]; ++i)
    if (present[G->out[i]] || G->out[i] == x) ipafair_add_attack(s, x + 1, G->out[i] + 1);
  for (int i = G->in_off[x]; i < G->in_off[x + 1]; ++i)
    if (present[G->in[i]] && G->in[i] != x) ipafair_add_attack(s, G->in[i] + 1, x + 1);
}

static void* build_current(void) {
  void* s = ipafair_init();
  for (int a = 0; a < G->n; ++a)
    if (present[a]) ipafair_add_argument(s, a + 1);
  for (int i = 0; i < G->m; ++i)
    if (present[G->from[i]] && present[G->to[i]]) ipafair_add_attack(s, G->from[i] + 1, G->to[i] + 1);
  return s;
}

static const char* const TASKS[] = {"DC-CO", "DC-ST", "DS-ST", "DS-PR"};
static const semantics SEMS[] = {complete, stable, stable, preferred};

static int ask(void* s, int task, int a) {
  ipafair_set_semantics(s, SEMS[task]);
  ipafair_assume(s, a + 1);
  return task == 0 || task == 1 ? ipafair_solve_cred(s) : ipafair_solve_skept(s);
}

static int ask_cli(const char* binary, const char* dir, int task, int q) {
  static int* number = NULL;
  if (!number) number = malloc(sizeof(int) * G->n);
  char path[4096];
  snprintf(path, sizeof path, "%s/current.af", dir);
  FILE* f = fopen(path, "w");
  int k = 0, edges = 0;
  for (int a = 0; a < G->n; ++a) number[a] = present[a] ? ++k : 0;
  for (int i = 0; i < G->m; ++i) edges += present[G->from[i]] && present[G->to[i]];
  fprintf(f, "p af %d\n", k);
  for (int i = 0; i < G->m; ++i)
    if (present[G->from[i]] && present[G->to[i]]) fprintf(f, "%d %d\n", number[G->from[i]], number[G->to[i]]);
  fclose(f);
  (void)edges;
  char arg[32];
  snprintf(arg, sizeof arg, "%d", number[q]);
  int fds[2];
  if (pipe(fds) != 0) { perror("pipe"); exit(2); }
  posix_spawn_file_actions_t fa;
  posix_spawn_file_actions_init(&fa);
  posix_spawn_file_actions_adddup2(&fa, fds[1], 1);
  posix_spawn_file_actions_addclose(&fa, fds[0]);
  posix_spawn_file_actions_addopen(&fa, 2, "/dev/null", O_WRONLY, 0);
  char* argv[] = {(char*)binary, "-p", (char*)TASKS[task], "-f", path, "-a", arg, NULL};
  pid_t pid;
  if (posix_spawn(&pid, binary, &fa, NULL, argv, environ) != 0) { perror(binary); exit(2); }
  posix_spawn_file_actions_destroy(&fa);
  close(fds[1]);
  char out[16] = {0};
  ssize_t got = read(fds[0], out, sizeof out - 1);
  char sink[65536];
  while (read(fds[0], sink, sizeof sink) > 0) {}
  close(fds[0]);
  int status;
  waitpid(pid, &status, 0);
  if (got >= 3 && strncmp(out, "YES", 3) == 0) return 10;
  if (got >= 2 && strncmp(out, "NO", 2) == 0) return 20;
  return -1;
}

int main(int argc, char** argv) {
  if (argc < 3) {
    fprintf(stderr, "usage: %s inc|scratch|cli FILE.af [SEED [TARVIND_BINARY]]\n", argv[0]);
    return 2;
  }
  const char* mode = argv[1];
  const int cli = strcmp(mode, "cli") == 0, scratch = strcmp(mode, "scratch") == 0;
  if (!cli && !scratch && strcmp(mode, "inc") != 0) { fprintf(stderr, "unknown mode %s\n", mode); return 2; }
  Graph g;
  read_i23(argv[2], &g);
  G = &g;
  rng_state = argc > 3 ? strtoull(argv[3], NULL, 10) : 1;
  const char* binary = argc > 4 ? argv[4] : "build/tarvind";
  char dir[] = "/tmp/tarvind-dyn-XXXXXX";
  if (cli && !mkdtemp(dir)) { perror("mkdtemp"); return 2; }

  struct timespec t0, t1;
  clock_gettime(CLOCK_MONOTONIC, &t0);
  present = calloc(g.n, 1);
  role = malloc(sizeof(int) * g.n);
  int* order = malloc(sizeof(int) * g.n);
  for (int a = 0; a < g.n; ++a) order[a] = a;
  for (int i = g.n - 1; i > 0; --i) { int j = below(i + 1), t = order[i]; order[i] = order[j]; order[j] = t; }
  for (int i = 0; i < g.n; ++i) role[order[i]] = 3 * i < g.n ? 0 : 3 * i < 2 * g.n ? 1 : 2;
  for (int a = 0; a < g.n; ++a) present[a] = role[a] != 2;
  void* s = cli || scratch ? NULL : build_current();

  const int verbose = getenv("DYNAMIC_BENCH_VERBOSE") != NULL;
  if (getenv("DYNAMIC_BENCH_ROUNDS")) ROUNDS = atoi(getenv("DYNAMIC_BENCH_ROUNDS"));
  if (ROUNDS < 1) { fprintf(stderr, "DYNAMIC_BENCH_ROUNDS: a positive number\n"); return 2; }
  uint64_t digest = 1469598103934665603ULL;
  int yes = 0, queries = 0;
  int* pool = malloc(sizeof(int) * g.n);
  for (int r = 0; r < ROUNDS; ++r) {
    for (int c = 0; c < CHANGES; ++c) {
      int absent = 0, deletable = 0;
      for (int a = 0; a < g.n; ++a) {
        absent += !present[a];
        deletable += present[a] && role[a] != 0;
      }
      const int add = deletable == 0 || (absent > 0 && below(2) == 0);
      int k = 0;
      for (int a = 0; a < g.n; ++a)
        if (add ? !present[a] : present[a] && role[a] != 0) pool[k++] = a;
      if (k == 0) continue;
      const int x = pool[below(k)];
      if (add) {
        if (s) add_with_attacks(s, x);
        present[x] = 1;
      } else {
        if (s) ipafair_del_argument(s, x + 1);
        present[x] = 0;
      }
    }
    for (int q = 0; q < QUERIES; ++q) {
      int k = 0;
      for (int a = 0; a < g.n; ++a)
        if (present[a]) pool[k++] = a;
      const int task = below(4), a = pool[below(k)];
      int ans;
      if (cli) {
        ans = ask_cli(binary, dir, task, a);
      } else if (scratch) {
        void* fresh = build_current();
        ans = ask(fresh, task, a);
        ipafair_release(fresh);
      } else {
        ans = ask(s, task, a);
      }
      if (verbose) {
        struct timespec tq;
        clock_gettime(CLOCK_MONOTONIC, &tq);
        fprintf(stderr, "round %d query %d %s %d: %d at %.3f s\n", r, q, TASKS[task], a + 1, ans,
                (double)(tq.tv_sec - t0.tv_sec) + (double)(tq.tv_nsec - t0.tv_nsec) / 1e9);
      }
      if (ans != 10 && ans != 20) { fprintf(stderr, "round %d query %d: answer %d\n", r, q, ans); return 1; }
      yes += ans == 10;
      ++queries;
      digest = (digest ^ (uint64_t)(ans == 10)) * 1099511628211ULL;
    }
  }
  if (s) ipafair_release(s);
  clock_gettime(CLOCK_MONOTONIC, &t1);
  if (cli) {
    char path[4096];
    snprintf(path, sizeof path, "%s/current.af", dir);
    remove(path);
    rmdir(dir);
  }
  const double sec = (double)(t1.tv_sec - t0.tv_sec) + (double)(t1.tv_nsec - t0.tv_nsec) / 1e9;
  printf("%s\t%.3f\t%d/%d yes\t%016llx\n", mode, sec, yes, queries, (unsigned long long)digest);
  return 0;
}
