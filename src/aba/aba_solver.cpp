#include "aba/aba_solver.h"

#include <stdexcept>
#include <string>

namespace tarvind {

AbaSolver::AbaSolver(const ABAF& f, Semantics s, Config config)
    : fw(f), sem(s), cfg(config), defence(f) {
  if (!aba_serves(s)) throw std::invalid_argument(std::string("semantics ") + name_of(s) + " is not defined for ABA");
}

const AbaSolver::Set& AbaSolver::grounded() {
  if (!ground) ground = defence.closure(Set(fw.atom_cnt(), 0));
  return *ground;
}

bool AbaSolver::derives(const Set& s, atom_t p) {
  if (fw.is_assumption(p)) return s[p] != 0;
  defence.derivation.derive(s, scratch);
  return scratch[p] != 0;
}

AbaSolver::Set AbaSolver::as_set(const extension_t& ext) const {
  Set s(fw.atom_cnt(), 0);
  for (atom_t a : ext) s[a] = 1;
  return s;
}

// Assumptions that the grounded set attacks are in no admissible set (every
// admissible set lies in a complete one, which holds the grounded set); those
// of the grounded set are in every complete, preferred and stable one.
void AbaSolver::prepare(Base base, bool fix_grounded) {
  if (encoded && encoded->first == base && encoded->second == fix_grounded) return;
  const Set& g = grounded();
  never = outside_admissible();
  const std::vector<char>& out = never;
  std::vector<signed char> fixed(fw.atom_cnt(), 0);
  for (atom_t a = 0; a < fw.atom_cnt(); ++a) {
    if (!fw.is_assumption(a)) continue;
    if (out[a]) fixed[a] = -1;
    else if (fix_grounded && g[a]) fixed[a] = 1;
  }
  sat.reset();
  sat = std::make_unique<SatInstance>(cfg.statistics);
  // The counts cover every encoding a question builds (a look for a stable
  // set, then the admissible base).
  earlier_rounds += enc.loop_rounds;
  earlier_clauses += enc.loop_clauses;
  earlier_ranked += enc.ranked_atoms;
  enc = AbaEncoding();
  enc.rank_after = cfg.rank_after;
  enc.rank_conflicts = cfg.rank_conflicts;
  enc.build(fw, *sat, base, fixed);
  excl = sat->new_var();
  known_pr.clear();
  encoded = std::make_pair(base, fix_grounded);
}

// Assumptions outside every admissible set, found without a SAT call: those
// the grounded set attacks, and then, repeatedly: if P holds
// every member of every admissible set, the assumptions whose contrary Th(P)
// does not derive are in every U, so a member is none whose contrary those
// derive; each round shrinks P.
std::vector<char> AbaSolver::outside_admissible() {
  const int n = fw.atom_cnt();
  AbaDerivation& d = defence.derivation;
  const Set& g = grounded();
  Set out(n, 0), th;
  d.derive(g, th);
  for (atom_t a = 0; a < n; ++a)
    if (fw.is_assumption(a) && fw.contrary(a) >= 0 && th[fw.contrary(a)]) out[a] = 1;
  for (bool changed = true; changed;) {
    changed = false;
    Set possible(n, 0), never_attacked(n, 0);
    for (atom_t a = 0; a < n; ++a) possible[a] = fw.is_assumption(a) && !out[a];
    d.derive(possible, th);
    for (atom_t b = 0; b < n; ++b)
      never_attacked[b] = fw.is_assumption(b) && (fw.contrary(b) < 0 || !th[fw.contrary(b)]);
    d.derive(never_attacked, th);
    for (atom_t a = 0; a < n; ++a)
      if (possible[a] && fw.contrary(a) >= 0 && th[fw.contrary(a)]) out[a] = changed = true;
  }
  return out;
}

// A stable set is preferred, and on some frameworks one is found far sooner
// than an admissible set grows: a look for one (without `query` when given)
// within a conflict budget.
std::optional<extension_t> AbaSolver::quick_stable(std::optional<atom_t> query, bool hold,
                                                   std::int64_t budget) {
  prepare(Base::STABLE, true);
  for (std::int64_t round = 0;; ++round) {
    if (query) sat->assume(hold ? enc.in(*query) : -enc.in(*query));
    if (enc.rank_guard()) sat->assume(enc.rank_guard());
    const std::int64_t before = sat->conflicts();
    if (sat->solve_limited(budget) != 10) return std::nullopt;
    if (enc.founded(*sat, round)) return enc.model(*sat);
    budget -= sat->conflicts() - before;
    if (budget <= 0) return std::nullopt;
  }
}

bool AbaSolver::solve(const std::vector<int>& assumed) { return solve_on(*sat, enc, assumed); }

bool AbaSolver::solve_on(SatInstance& s, AbaEncoding& e, const std::vector<int>& assumed) {
  for (std::int64_t round = 0;; ++round) {
    for (int l : assumed) s.assume(l);
    if (const int g = e.rank_guard()) {
      s.assume(g);
      const int r = s.solve_limited(e.rank_conflicts);
      if (r == 20) return false;  // the ranks hold in every least fixpoint
      if (r == 0) {
        e.drop_ranks(s);
        continue;
      }
    } else if (!s.solve()) {
      return false;
    }
    if (e.founded(s, round)) return true;
  }
}

// Models of the current encoding, each excluded once found: exactly, or,
// when no extension holds another, by its complement.
std::vector<extension_t> AbaSolver::enumerate(int max_cnt, bool incomparable) {
  std::vector<extension_t> exts;
  const ScopedActivation act(*sat);
  while (max_cnt <= 0 || static_cast<int>(exts.size()) < max_cnt) {
    if (!solve({act.lit()})) break;
    exts.push_back(enc.model(*sat));
    const Set s = as_set(exts.back());
    sat->lit(-act.lit());
    for (atom_t a : enc.free_assumptions())
      if (!s[a]) sat->lit(enc.in(a));
      else if (!incomparable) sat->lit(-enc.in(a));
    sat->end_clause();
  }
  return exts;
}

// The assumptions that an admissible superset of the admissible `s` may
// hold: none that Th(s) attacks or that no admissible set holds, and then,
// repeatedly, as in outside_admissible: a superset inside P leaves
// unattacked at least the assumptions Th(P) does not attack, so it holds
// none whose contrary those derive. Members of s stay (s defends them).
AbaSolver::Set AbaSolver::candidates(const Set& s) {
  const int n = fw.atom_cnt();
  AbaDerivation& d = defence.derivation;
  Set p(n, 0), unattacked(n, 0), th;
  d.derive(s, th);
  for (atom_t a = 0; a < n; ++a)
    p[a] = fw.is_assumption(a) && !never[a] && (fw.contrary(a) < 0 || !th[fw.contrary(a)]);
  for (bool changed = true; changed;) {
    changed = false;
    d.derive(p, th);
    for (atom_t b = 0; b < n; ++b) unattacked[b] = fw.is_assumption(b) && (fw.contrary(b) < 0 || !th[fw.contrary(b)]);
    d.derive(unattacked, th);
    for (atom_t a = 0; a < n; ++a)
      if (p[a] && !s[a] && fw.contrary(a) >= 0 && th[fw.contrary(a)]) p[a] = 0, changed = true;
  }
  return p;
}

// The least complete superset, then strict admissible supersets, closed
// each time, until none is left. Where the candidates are few next to the
// instance's free assumptions, each step asks a fresh instance built on
// them alone: s and what it derives are constants there, and so is all
// that the candidates cannot derive, so the step's loops (the last step
// must refute every self-supporting one) run over a few hundred atoms.
extension_t AbaSolver::grow(const extension_t& admissible) {
  Set s = defence.closure(as_set(admissible));
  const ScopedActivation act(*sat);
  std::vector<int> assumed;
  std::vector<signed char> fixed;
  for (;;) {
    const Set p = candidates(s);
    int open = 0;
    for (atom_t a : enc.free_assumptions()) open += p[a] && !s[a];
    if (open == 0) break;

    if (2 * open <= static_cast<int>(enc.free_assumptions().size())) {
      fixed.assign(fw.atom_cnt(), 0);
      for (atom_t a = 0; a < fw.atom_cnt(); ++a)
        if (fw.is_assumption(a)) fixed[a] = s[a] ? 1 : p[a] ? 0 : -1;
      SatInstance step_sat(cfg.statistics);
      AbaEncoding step;
      step.rank_after = cfg.rank_after;
      step.rank_conflicts = cfg.rank_conflicts;
      step.build(fw, step_sat, Base::ADMISSIBLE, fixed);
      for (atom_t a : step.free_assumptions()) step_sat.lit(step.in(a));
      step_sat.end_clause();
      const bool more = solve_on(step_sat, step, {});
      earlier_rounds += step.loop_rounds;
      earlier_clauses += step.loop_clauses;
      earlier_ranked += step.ranked_atoms;
      step_calls += step_sat.calls();
      if (!more) break;
      s = defence.closure(as_set(step.model(step_sat)));
      continue;
    }
    assumed.assign(1, act.lit());
    sat->lit(-act.lit());
    for (atom_t a : enc.free_assumptions())
      if (s[a]) assumed.push_back(enc.in(a));
      else sat->lit(enc.in(a));
    sat->end_clause();
    if (!solve(assumed)) break;
    s = defence.closure(as_set(enc.model(*sat)));
  }
  return assumptions_in(fw, s);
}

void AbaSolver::record_preferred(const extension_t& p) {
  known_pr.push_back(p);
  const Set s = as_set(p);
  sat->lit(-excl);
  for (atom_t a : enc.free_assumptions())
    if (!s[a]) sat->lit(enc.in(a));
  sat->end_clause();
}

Answer AbaSolver::extensions(int max_cnt) {
  Answer ans;
  const bool one = max_cnt == 1;
  switch (sem) {
    case Semantics::GR:
      ans.extensions.push_back(assumptions_in(fw, grounded()));
      break;
    case Semantics::AD:
    case Semantics::CO:
      if (one) {
        ans.extensions.push_back(assumptions_in(fw, grounded()));
        break;
      }
      prepare(sem == Semantics::AD ? Base::ADMISSIBLE : Base::COMPLETE, sem == Semantics::CO);
      ans.extensions = enumerate(max_cnt, false);
      break;
    case Semantics::ST:
      prepare(Base::STABLE, true);
      ans.extensions = enumerate(max_cnt, true);
      break;
    case Semantics::PR:
      if (one) {
        if (auto st = quick_stable(std::nullopt)) {
          ans.extensions.push_back(std::move(*st));
          break;
        }
        prepare(Base::ADMISSIBLE, true);
        ans.extensions.push_back(grow(assumptions_in(fw, grounded())));
        break;
      }
      prepare(Base::ADMISSIBLE, true);
      ans.extensions = known_pr;
      // Earlier questions may have found more than asked for.
      if (max_cnt > 0 && static_cast<int>(ans.extensions.size()) > max_cnt) ans.extensions.resize(max_cnt);
      while (max_cnt <= 0 || static_cast<int>(ans.extensions.size()) < max_cnt) {
        if (!solve({excl})) break;
        ans.extensions.push_back(grow(enc.model(*sat)));
        record_preferred(ans.extensions.back());
      }
      break;
    default:
      break;
  }
  for (const extension_t& e : ans.extensions) settle(e);
  return finish(std::move(ans));
}

void AbaSolver::settle(const extension_t& e) {
  for (const extension_t& x : settled)
    if (x == e) return;
  if (settled.size() == SETTLED_KEPT) settled.erase(settled.begin());
  settled.push_back(e);
}

// An extension found before that derives the query (credulous) or fails to
// (sceptical) answers it.
std::optional<extension_t> AbaSolver::settled_witness(atom_t query, bool sceptical) {
  for (const extension_t& e : settled)
    if (derives(as_set(e), query) != sceptical) return e;
  return std::nullopt;
}

Answer AbaSolver::credulous(atom_t query) {
  Answer ans;
  if (auto e = settled_witness(query, false)) {
    ans.yes = true;
    ans.witness = std::move(e);
    return ans;
  }
  // A stable set deriving the query is complete and preferred, and often
  // far quicker to find than an admissible set, whose loop rounds may run
  // to thousands (bench/aba_grid.sh: DC-CO on a query the SE-PR extension
  // holds, 20 s and 3,574 rounds without). DC-AD keeps its smallest
  // witnesses, the admissible models.
  if (sem == Semantics::CO || sem == Semantics::PR)
    if (auto st = quick_stable(query, true, DC_STABLE_BUDGET)) {
      ans.yes = true;
      ans.witness = std::move(st);
      return ans;
    }
  const Base base = sem == Semantics::ST ? Base::STABLE : Base::ADMISSIBLE;
  prepare(base, true);
  if (!solve({enc.in(query)})) return ans;
  ans.yes = true;
  const extension_t s = enc.model(*sat);
  if (sem == Semantics::CO) ans.witness = assumptions_in(fw, defence.closure(as_set(s)));
  else if (sem == Semantics::PR) ans.witness = grow(s);
  else ans.witness = s;
  return ans;
}

Answer AbaSolver::sceptical_preferred(atom_t query) {
  Answer ans;
  if (known_pr.empty())
    if (auto st = quick_stable(query)) {
      ans.witness = std::move(st);
      return ans;
    }
  prepare(Base::ADMISSIBLE, true);
  for (const extension_t& p : known_pr)
    if (!derives(as_set(p), query)) {
      ans.witness = p;
      return ans;
    }
  // An admissible set attacking the query stays attacking when grown.
  const atom_t c = fw.is_assumption(query) ? fw.contrary(query) : -1;
  if (c >= 0 && solve({enc.in(c)})) {
    ans.witness = grow(enc.model(*sat));
    record_preferred(*ans.witness);
    return ans;
  }
  for (;;) {
    if (!solve({excl, -enc.in(query)})) {
      ans.yes = true;
      return ans;
    }
    const extension_t p = grow(enc.model(*sat));
    record_preferred(p);
    if (!derives(as_set(p), query)) {
      ans.witness = p;
      return ans;
    }
  }
}

Answer AbaSolver::acceptance(atom_t query, bool sceptical) {
  Answer ans;
  const Set& g = grounded();
  if (sem == Semantics::GR || (sceptical && sem == Semantics::CO)) {
    ans.yes = derives(g, query);
    if (ans.yes != sceptical) ans.witness = assumptions_in(fw, g);
    return finish(std::move(ans));
  }
  if (sceptical && sem == Semantics::AD) {
    // The empty set is admissible.
    ans.yes = derives(Set(fw.atom_cnt(), 0), query);
    if (!ans.yes) ans.witness = extension_t();
    return finish(std::move(ans));
  }
  if (!sceptical) {
    ans = credulous(query);
  } else if (auto e = settled_witness(query, true)) {
    ans.witness = std::move(e);
  } else if (sem == Semantics::PR) {
    ans = sceptical_preferred(query);
  } else {
    ans = sceptical_stable(query);
  }
  if (ans.witness) settle(*ans.witness);
  return finish(std::move(ans));
}

Answer AbaSolver::sceptical_stable(atom_t query) {
  Answer ans;
  prepare(Base::STABLE, true);
  if (solve({-enc.in(query)})) {
    ans.witness = enc.model(*sat);
  } else {
    ans.yes = true;
  }
  return ans;
}

Answer AbaSolver::finish(Answer a) const {
  if (cfg.statistics) a.stats = statistics();
  return a;
}

Statistics AbaSolver::statistics() const {
  Statistics a;
  if (sat) {
    a.solver = sat->signature();
    a.add("sat_calls", sat->calls() + step_calls);
    a.add("sat_variables", sat->vars());
    a.add("sat_clauses", sat->clauses());
    a.add("sat_conflicts", sat->conflicts());
  }
  a.add("loop_rounds", earlier_rounds + enc.loop_rounds);
  a.add("loop_clauses", earlier_clauses + enc.loop_clauses);
  a.add("ranked_atoms", earlier_ranked + enc.ranked_atoms);
  return a;
}

}  // namespace tarvind
