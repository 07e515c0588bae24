// Flat ABA tasks under AD, CO, PR, ST and GR on one incremental SAT instance
// (aba_encoding.h), with the grounded fixpoint (core/aba_grounded.h) for what
// it decides alone. Extensions are sets of assumptions; a query is any atom:
// an assumption asks for membership, another atom whether the extensions
// derive it. Usable from code: build an ABAF (or read one with
// parseABA) and ask.
//
//   GR: the grounded set; SE-CO, DS-CO and SE-AD answer with it too (it is
//       the least complete set and admissible), DS-AD with the empty set.
//   DC-AD, DC-CO, DC-PR: an admissible set deriving the query, taken as it
//       is, closed to a complete one, or grown to a preferred one.
//   PR: grown admissible sets; DS-PR first asks for an admissible set that
//       attacks the query, then for admissible sets without it outside every
//       preferred extension found, growing each: all subsets of a grown one
//       are excluded at once.
//   ST, EE-CO, EE-AD: models of their encoding.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "core/aba_grounded.h"
#include "core/answer.h"
#include "core/task.h"
#include "model/aba.h"
#include "aba/aba_encoding.h"
#include "sat/sat.h"

namespace tarvind {

class AbaSolver {
 public:
  struct Config {
    bool statistics = false;  // answers carry the solver's counts
    // Loop rounds before the looped atoms get ranks (tests set 0 or a
    // bound no run reaches, to try both ways).
    std::int64_t rank_after = AbaEncoding::RANK_AFTER;
    // Conflicts a call may spend under the ranks before dropping them.
    std::int64_t rank_conflicts = AbaEncoding::RANK_CONFLICTS;
  };

  // Throws std::invalid_argument for a semantics aba_serves() refuses. The
  // framework must outlive the solver.
  AbaSolver(const ABAF& f, Semantics s) : AbaSolver(f, s, Config()) {}
  AbaSolver(const ABAF& f, Semantics s, Config config);

  // EE (max_cnt 0: all) and SE (max_cnt 1).
  Answer extensions(int max_cnt);
  // DC (sceptical false) and DS of atom `query` (0 .. N-1). The witness of
  // a DC YES or a DS NO is always kept.
  Answer acceptance(atom_t query, bool sceptical);
  // The counts so far, also after a question ended by its StopScope
  // (Interrupted): what the question had spent by then.
  Statistics statistics() const;

 private:
  using Set = std::vector<char>;  // per atom

  const Set& grounded();
  bool derives(const Set& s, atom_t p);
  Set as_set(const extension_t& ext) const;
  std::vector<char> outside_admissible();
  // Conflicts the look for a stable set may take before growing instead.
  static constexpr std::int64_t STABLE_BUDGET = 20000;
  // With `hold`, a stable set deriving `query` rather than one without it.
  // DC questions give it a tenth of the budget: where the admissible search
  // is quick, a long look for a stable set only adds to it (2,000 conflicts
  // cost 0.4 s on aba_5000_0.3_10_5; 500 lose queries the look answers in
  // 0.4 s and the search in 100 s).
  static constexpr std::int64_t DC_STABLE_BUDGET = 2000;
  std::optional<extension_t> quick_stable(std::optional<atom_t> query, bool hold = false,
                                          std::int64_t budget = STABLE_BUDGET);
  void prepare(Base base, bool fix_grounded);
  // Solves under `assumed` until a model holds its least fixpoints.
  bool solve(const std::vector<int>& assumed);
  bool solve_on(SatInstance& s, AbaEncoding& e, const std::vector<int>& assumed);
  Set candidates(const Set& s);
  std::vector<extension_t> enumerate(int max_cnt, bool incomparable);
  extension_t grow(const extension_t& admissible);
  void record_preferred(const extension_t& p);
  Answer credulous(atom_t query);
  Answer sceptical_preferred(atom_t query);
  Answer sceptical_stable(atom_t query);
  // Extensions of the semantics found by earlier questions (the last few):
  // each answers every question it settles.
  static constexpr size_t SETTLED_KEPT = 16;
  void settle(const extension_t& e);
  std::optional<extension_t> settled_witness(atom_t query, bool sceptical);
  Answer finish(Answer a) const;

  const ABAF& fw;
  const Semantics sem;
  const Config cfg;
  AbaDefence defence;
  std::optional<Set> ground;
  std::unique_ptr<SatInstance> sat;
  AbaEncoding enc;
  std::optional<std::pair<Base, bool>> encoded;
  std::int64_t earlier_rounds = 0, earlier_clauses = 0, earlier_ranked = 0;  // of encodings replaced
  std::int64_t step_calls = 0;  // SAT calls of grow's own instances
  Set never;  // outside_admissible() of the encoding's preparation
  int excl = 0;  // guards the clauses excluding subsets of known preferred sets
  std::vector<extension_t> known_pr;
  std::vector<extension_t> settled;
  Set scratch;
};

}  // namespace tarvind
