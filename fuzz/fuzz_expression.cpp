// The expression language on a fixed framework: parse, evaluate, sort and
// list, then let two searches branch on the result; the order must stay a
// permutation of the arguments and the answers must not depend on it.
#include <memory>
#include <sstream>

#include "fuzz_support.h"
#include "heuristics/expression.h"
#include "search/solver.h"

using namespace tarvind;

namespace {

struct Fixed {
  AAF aaf = fuzz::small_framework();
  AttackRelation ar{aaf};
  fuzz::Reference want = fuzz::brute_force(aaf);
};

std::set<extension_t> as_set(const std::vector<extension_t>& v) { return {v.begin(), v.end()}; }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static Fixed f;
  const int n = f.ar.arg_cnt;
  std::istringstream in(fuzz::text_of(data, size));
  Messages messages;
  std::unique_ptr<Heuristic> h(parseHeuristic(f.aaf, f.ar, in, messages));
  for (const Message& m : messages.list)
    if (m.to_err) FUZZ_CHECK(m.text.rfind("Fail: ", 0) == 0);
  if (!h) return 0;

  fuzz::check_permutation(*h, n);
  FUZZ_CHECK(!(h->get_min_val() > 0) && !(h->get_max_val() < 0));
  std::ostringstream dump;
  dump << *h;
  h->sortAscending(0);
  fuzz::check_permutation(*h, n);
  h->sort(0);
  fuzz::check_permutation(*h, n);
  const std::string listing = h->printOrder(f.aaf);
  FUZZ_CHECK(std::count(listing.begin(), listing.end(), '\n') == n + 2);

  PreferredSolver pr(*h);
  const auto pr_all = pr.extensions(f.ar, 0).extensions;
  FUZZ_CHECK(as_set(pr_all) == f.want.pr && pr_all.size() == f.want.pr.size());
  fuzz::check_permutation(*h, n);  // dynamic heuristics swap within the order
  StableSolver st(*h);
  const auto st_all = st.extensions(f.ar, 0).extensions;
  FUZZ_CHECK(as_set(st_all) == f.want.st && st_all.size() == f.want.st.size());
  fuzz::check_permutation(*h, n);
  return 0;
}
