/* The IPAFAIR C interface: a framework that changes between questions.

   Build against an installed tarvind (pkg-config finds tarvind.pc in
   PREFIX/lib/pkgconfig; its rpath lets the program start without
   LD_LIBRARY_PATH):

     cc dynamic.c $(pkg-config --cflags --libs tarvind) -o dynamic && ./dynamic
*/
#include <ipafair.h>
#include <stdio.h>

static const char* answer(int code) { return code == 10 ? "YES" : code == 20 ? "NO" : "ERROR"; }

/* The witness of the last answer: the arguments 1..n that ipafair_val
   reports as in it. */
static void print_witness(void* s, int32_t n) {
  printf("  witness:");
  for (int32_t a = 1; a <= n; ++a)
    if (ipafair_val(s, a) == a) printf(" %d", (int)a);
  printf("\n");
}

int main(void) {
  printf("%s\n", ipafair_signature());
  void* s = ipafair_init();
  ipafair_set_semantics(s, preferred);

  /* 1 <-> 2, 2 -> 3, 3 -> 4 */
  for (int32_t a = 1; a <= 4; ++a) ipafair_add_argument(s, a);
  ipafair_add_attack(s, 1, 2);
  ipafair_add_attack(s, 2, 1);
  ipafair_add_attack(s, 2, 3);
  ipafair_add_attack(s, 3, 4);

  ipafair_assume(s, 3);
  int r = ipafair_solve_cred(s);
  printf("DC-PR 3: %s\n", answer(r));
  if (r == 10) print_witness(s, 4);

  ipafair_assume(s, 3);
  r = ipafair_solve_skept(s);
  printf("DS-PR 3: %s\n", answer(r));
  if (r == 20) print_witness(s, 4);

  /* Without 2, nothing attacks 1 or 3: both are in every extension. */
  ipafair_del_argument(s, 2);
  ipafair_assume(s, 1);
  ipafair_assume(s, 3);
  printf("DS-PR {1,3} without 2: %s\n", answer(ipafair_solve_skept(s)));

  /* The same solver under stable semantics, after a new attack 4 -> 4. */
  ipafair_set_semantics(s, stable);
  ipafair_add_attack(s, 4, 4);
  ipafair_assume(s, 1);
  printf("DC-ST 1 with 4 -> 4: %s\n", answer(ipafair_solve_cred(s)));

  /* A bad edit (2 was deleted) is the error state: every later solve is -1. */
  ipafair_add_attack(s, 2, 4);
  printf("after a bad edit: %s\n", answer(ipafair_solve_cred(s)));
  ipafair_release(s);
  return 0;
}
