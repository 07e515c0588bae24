/* A C client of the installed library: includes only ipafair.h. Exits 0
   when the answers on 1 <-> 2, 2 -> 3 are right. */
#include <ipafair.h>
#include <stdio.h>

/* Set by any mismatch and returned as the exit status, so one wrong answer doesn't stop the later
   checks. */
static int fails = 0;

static void expect(int got, int want, const char* what) {
  if (got != want) {
    printf("%s: got %d, want %d\n", what, got, want);
    fails = 1;
  }
}

int main(void) {
  void* s = ipafair_init();
  ipafair_set_semantics(s, preferred);
  for (int32_t a = 1; a <= 3; ++a) ipafair_add_argument(s, a);
  ipafair_add_attack(s, 1, 2);
  ipafair_add_attack(s, 2, 1);
  ipafair_add_attack(s, 2, 3);
  ipafair_assume(s, 3);
  expect(ipafair_solve_cred(s), 10, "DC-PR 3");
  expect(ipafair_val(s, 1), 1, "witness holds 1");
  expect(ipafair_val(s, 2), -2, "witness lacks 2");
  /* Assumed again because the last solve used up the assumption. The preferred sets are {1, 3} and
     {2}, and {2} lacks 3. */
  ipafair_assume(s, 3);
  expect(ipafair_solve_skept(s), 20, "DS-PR 3");
  /* Takes 2's attacks too, leaving 1 and 3 unattacked. */
  ipafair_del_argument(s, 2);
  ipafair_assume(s, 3);
  expect(ipafair_solve_skept(s), 10, "DS-PR 3 without 2");
  /* 3 exists already, which puts the solver in its error state. */
  ipafair_add_argument(s, 3);
  expect(ipafair_solve_cred(s), -1, "error state");
  ipafair_release(s);
  if (!fails) printf("ok %s\n", ipafair_signature());
  return fails;
}
