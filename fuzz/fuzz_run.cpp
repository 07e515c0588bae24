// A whole small run, through the units the driver calls: framework, attack
// index, grounded extension, heuristic, sort, solver, task. The bytes give
//   [0] arguments (0..8)   [1] task (bits 0-1) and semantics (bits 2-3)
//   [2] queried argument   [3] ordering (index into EXPRESSIONS)
//   [4..] attacks as (attacker, attacked) byte pairs, taken modulo n.
// Every answer is checked against a brute force over all subsets, for every
// engine in ENGINE_NAMES; engines must also agree with each other.
#include <memory>
#include <string>
#include <vector>

#include "fuzz_support.h"
#include "heuristics/expression.h"
#include "fixed/sat_solver.h"
#include "search/solver.h"

using namespace tarvind;

namespace {

const char* const PROBLEM_NAMES[] = {"EE", "SE", "DC", "DS"};
const char* const SEMANTICS_NAMES[] = {"GR", "CO", "PR", "ST"};
const char* const EXPRESSIONS[] = {
    "+ * scc 1000 * -1 * outpath inpath",                               // general default
    "+ * scc 1000 + / + outdeg 1 + indeg 1 /  +  outpath inpath 1000",  // stable default
    "indeg", "- 0 outdeg", "pm", "extdegrat", "cb", "ceig", "exp", "exps", "dynexp 3",
    "dynindeg 4 1", "+ outdeg dynindeg 3 -1", "aggrorrat 2", "+ indeg defor 5 2",
    "path 6 -1 4 0.5", "/ indeg 0",
};
// Engines that answer the tasks; a new one is a name here and a branch in
// make_solver.
const char* const ENGINE_NAMES[] = {"labelling", "sat"};

// The solver the driver picks for the task, semantics and engine.
std::unique_ptr<Solver> make_solver(const std::string& engine, const std::string& task,
                                    const std::string& semantics, Heuristic& h) {
  if (semantics == "GR" || (semantics == "CO" && (task == "DS" || task == "SE")))
    return std::make_unique<GroundedSolver>();
  if (engine == "labelling") {
    if (semantics == "ST") return std::make_unique<StableSolver>(h);
    if (semantics == "CO") return std::make_unique<CompleteSolver>(h);
    return std::make_unique<PreferredSolver>(h);
  }
  if (engine == "sat") {
    SatSolver::Config cfg;
    cfg.witnesses = true;
    if (semantics == "ST") return std::make_unique<SatSolver>(SatSolver::Semantics::ST, cfg);
    if (semantics == "CO") return std::make_unique<SatSolver>(SatSolver::Semantics::CO, cfg);
    return std::make_unique<SatSolver>(SatSolver::Semantics::PR, cfg);
  }
  std::abort();
}

void check_extension(const extension_t& e, const AAF& aaf) {
  const int n = aaf.arg_count();
  for (size_t i = 0; i < e.size(); ++i) {
    FUZZ_CHECK(e[i] >= 0 && e[i] < n);
    FUZZ_CHECK(i == 0 || e[i - 1] < e[i]);
  }
  for (const Attack& t : aaf.atts)  // conflict-free
    FUZZ_CHECK(!(fuzz::contains(e, t.active) && fuzz::contains(e, t.passive)));
}

// The answer as the driver would print it, so engines can be compared.
std::string answer(const std::vector<extension_t>& exts) {
  std::set<extension_t> s(exts.begin(), exts.end());
  std::string out;
  for (const extension_t& e : s) {
    out += '{';
    for (int a : e) out += std::to_string(a) + ',';
    out += '}';
  }
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 4) return 0;
  const int n = data[0] % 9;
  const std::string task = PROBLEM_NAMES[data[1] & 3], semantics = SEMANTICS_NAMES[(data[1] >> 2) & 3];
  const int item = n > 0 ? data[2] % n : -1;
  const char* const expression = EXPRESSIONS[data[3] % (sizeof EXPRESSIONS / sizeof *EXPRESSIONS)];

  AAF aaf;
  for (int i = 0; i < n; ++i) aaf.add_arg("a" + std::to_string(i));
  for (size_t k = 4; n > 0 && k + 1 < size && aaf.atts.size() < 40; k += 2)
    aaf.atts.push_back(Attack{data[k] % n, data[k + 1] % n});
  fuzz::check_framework(aaf);
  AttackRelation ar(aaf);
  const fuzz::Reference want = fuzz::brute_force(aaf);
  FUZZ_CHECK(GroundedSolver().find_ext(ar) == want.gr);

  std::string first_answer;
  for (const char* engine : ENGINE_NAMES) {
    Messages messages;
    std::istringstream in(expression);
    std::unique_ptr<Heuristic> h(parseHeuristic(aaf, ar, in, messages));
    FUZZ_CHECK(h != nullptr);
    fuzz::check_permutation(*h, n);
    h->sort(0);
    fuzz::check_permutation(*h, n);
    std::unique_ptr<Solver> solver = make_solver(engine, task, semantics, *h);

    std::string got;
    if (task == "EE" || task == "SE") {
      const auto exts = solver->extensions(ar, task == "EE" ? 0 : 1).extensions;
      for (const extension_t& e : exts) check_extension(e, aaf);
      if (semantics == "GR") {
        FUZZ_CHECK(exts.size() == 1 && exts[0] == want.gr);
      } else if (task == "EE") {
        FUZZ_CHECK(answer(exts) == answer({want.of(semantics).begin(), want.of(semantics).end()}));
        FUZZ_CHECK(exts.size() == want.of(semantics).size());
      } else if (semantics == "CO") {  // the grounded solver answers SE-CO
        FUZZ_CHECK(exts.size() == 1 && exts[0] == want.gr);
      } else {
        FUZZ_CHECK(exts.size() == (want.of(semantics).empty() ? 0u : 1u));
        if (!exts.empty()) FUZZ_CHECK(want.of(semantics).count(exts[0]) == 1);
      }
      got = task == "EE" ? answer(exts) : "";  // SE may pick any extension
    } else if (item >= 0) {
      const bool sceptical = task == "DS";
      const Answer a = solver->acceptance(ar, item, sceptical);
      const bool yes = a.yes;
      const bool expected = semantics == "GR" ? fuzz::contains(want.gr, item)
                            : semantics == "CO" && sceptical ? fuzz::contains(want.gr, item)
                                                             : fuzz::accepted(want.of(semantics), item, sceptical);
      FUZZ_CHECK(yes == expected);
      if (a.witness) {
        const extension_t& witness = *a.witness;
        check_extension(witness, aaf);
        const std::set<extension_t>& exts = semantics == "GR" ? std::set<extension_t>{want.gr} : want.of(semantics);
        FUZZ_CHECK(exts.count(witness) == 1);
        FUZZ_CHECK(fuzz::contains(witness, item) == !sceptical);
      }
      got = yes ? "YES" : "NO";
    }
    fuzz::check_permutation(*h, n);
    if (engine == ENGINE_NAMES[0]) first_answer = got;
    FUZZ_CHECK(got == first_answer);
  }
  return 0;
}
