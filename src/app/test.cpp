#include "app/test.h"

#include <iostream>

#include "model/AAF.h"
#include "heuristics/heuristic_scc.h"

namespace tarvind {

void print(std::vector<int> values) {
  for (const int v : values) std::cout << v << ", ";
  std::cout << std::endl;
}

// Six arguments in three components: {a, b, e} (two 2-cycles through a), {c}
// and {d, f}; d also attacks c. "e" is declared before "d" on purpose.
void SCCTest() {
  static const char* const names[] = {"a", "b", "c", "e", "d", "f"};
  static const int attacks[][2] = {{0, 1}, {1, 0}, {3, 0}, {0, 3}, {4, 2}, {4, 5}, {5, 4}};

  AAF aaf;
  for (const char* name : names) aaf.add_arg(name);
  for (const auto& t : attacks) aaf.atts.push_back(Attack{t[0], t[1]});
  const AttackRelation ar(aaf);

  print(compute_sccs(ar));
  const SCCHeuristic h(ar);
  std::cout << h << std::endl;
}

void test() { SCCTest(); }

}  // namespace tarvind
