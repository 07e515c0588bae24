// The changing framework's clauses and the algorithms on them. Loops that
// refine a question add their clauses under one query guard (a
// ScopedActivation), retired when the question is answered. Preferred
// extensions grow on the admissible instance: they are its maximal models.
#include "dynamic/dynamic_solver.h"

#include "core/grounded.h"
#include "model/stop.h"

#include <algorithm>
#include <cstddef>
#include <iterator>
#include <stdexcept>
#include <string>

namespace tarvind {

namespace {

std::string slot_name(int a) { return std::to_string(a); }

bool contains_all(const std::vector<int>& ext, const std::vector<int>& s) {
  for (int a : s)
    if (!std::binary_search(ext.begin(), ext.end(), a)) return false;
  return true;
}

}  // namespace

struct DynamicSolver::View {
  static constexpr bool ARGUMENTS_ASCENDING = false;
  DynamicSolver& d;
  Layer& l;
  SatInstance& sat() { return l.sat; }
  int in(arg_t a) const { return l.v[a].in; }
  int out(arg_t a) const { return DynamicSolver::out(l, a); }
  int range(arg_t a) const { return l.v[a].range; }
  const std::vector<arg_t>& free() const { return d.present; }
  const std::vector<arg_t>& arguments() const { return d.present; }
  const std::vector<int>& attackers(arg_t a) const { return d.arg[a].attackers; }
  const std::vector<int>& targets(arg_t a) const { return d.arg[a].targets; }
  std::vector<char>& mark() { return d.scratch; }
  bool solve() { return d.solve(l, {}); }
  int solve_limited(std::int64_t conflicts) { return d.solve_limited(l, {}, conflicts); }
  extension_t closure(const extension_t& s) const { return d.closure(s); }
  bool preferred_defender(arg_t a) { return d.grounded_labels()[a] == 1; }
};

struct DynamicSolver::Graph {
  const DynamicSolver& d;
  int slots() const { return d.slots(); }
  bool present(arg_t a) const { return d.arg[a].present; }
  const std::vector<int>& attackers(arg_t a) const { return d.arg[a].attackers; }
  const std::vector<int>& targets(arg_t a) const { return d.arg[a].targets; }
};

DynamicSolver::View DynamicSolver::view(Layer& l) { return View{*this, l}; }

extension_t DynamicSolver::model(Layer& l) {
  View v = view(l);
  return steps::model(v);
}

DynamicSolver::DynamicSolver(std::int64_t first_budget)
    : DynamicSolver([&] {
        Tuning t;
        t.race_start = std::max<std::int64_t>(first_budget, 0);
        return t;
      }()) {}

DynamicSolver::DynamicSolver(const Tuning& tuning) : tune(tuning) {}

DynamicSolver::DynamicSolver() : DynamicSolver(Tuning()) {}

std::int64_t DynamicSolver::sat_calls() const {
  std::int64_t n = 0;
  for (const auto& l : layers)
    if (l) n += l->sat.calls();
  return n;
}

std::int64_t DynamicSolver::sat_vars() const {
  std::int64_t n = 0;
  for (const auto& l : layers)
    if (l) n += l->sat.vars();
  return n;
}

void DynamicSolver::need(int a) {
  if (a < 0) throw std::invalid_argument("negative argument slot");
  if (a >= slots()) {
    const int old = slots();
    arg.resize(a + 1);
    pos.resize(a + 1, -1);
    vpos.resize(a + 1, -1);
    scratch.resize(a + 1, 0);
    for (auto& l : layers)
      if (l) l->v.resize(a + 1);
    for (int b = a; b >= old; --b) {
      vpos[b] = static_cast<int>(vacant.size());
      vacant.push_back(b);
    }
  }
}

void DynamicSolver::take_vacant(int a) {
  const int i = vpos[a];
  vacant[i] = vacant.back();
  vpos[vacant[i]] = i;
  vacant.pop_back();
  vpos[a] = -1;
}

// A new instance holds the framework as it stands.
DynamicSolver::Layer& DynamicSolver::layer(Base base, bool stable_mode) {
  auto& slot = layers[static_cast<int>(base)];
  if (slot) return *slot;
  // Made aside, so that a stop part-way leaves no half instance behind.
  auto l = std::make_unique<Layer>(base, stable_mode);
  l->sat.tune_for_many_calls();
  if (stable_mode) l->sat.stay_stable(false);
  l->v.resize(slots());
  for (std::size_t i = 0; i < present.size(); ++i) {
    stop_every(i);
    incarnate(*l, present[i]);
  }
  for (std::size_t i = 0; i < present.size(); ++i) {
    stop_every(i);
    for (int t : arg[present[i]].targets) attack_clauses(*l, present[i], t);
  }
  flush(*l);
  l->built = l->sat.clauses();
  l->built_vars = l->sat.vars();
  slot = std::move(l);
  return *slot;
}

// A long loop asks here whether to stop, between clauses. Whatever query
// was under way is dropped, with the scratch marks it had set.
void DynamicSolver::stop_every(std::size_t i) {
  if (i % STOP_EVERY != STOP_EVERY - 1 || !stop_requested()) return;
  std::fill(scratch.begin(), scratch.end(), 0);
  stop_point();
}

// Retired clauses and variables stay in the solver, which walks its
// variables on every call: once they outweigh the live ones, the instance is
// made anew. Called before a query takes hold of any instance.
void DynamicSolver::compact() {
  for (auto& l : layers)
    if (l && (l->sat.clauses() > 4 * l->built + 20000 || l->sat.vars() > 3 * l->built_vars + 2000)) {
      const Base base = l->base;
      const bool stable = l->stable_mode;
      l.reset();
      layer(base, stable);
    }
}

bool DynamicSolver::has_attack(int from, int to) const {
  return edges.count(key(from, to)) != 0;
}

// Fresh variables and the clauses of the argument itself.
void DynamicSolver::incarnate(Layer& l, int a) {
  Layer::Vars& x = l.v[a];
  SatInstance& sat = l.sat;
  x.in = sat.new_var();
  l.touch(a);
  if (l.base == Base::STABLE) return;  // out is "not in"
  x.out = sat.new_var();
  sat.clause(-x.in, -x.out);
  if (l.base == Base::ADMISSIBLE) return;
  x.range = sat.new_var();
  sat.clause(-x.range, x.in, x.out);
  sat.clause(x.range, -x.in);
  sat.clause(x.range, -x.out);
}

// The incarnation's variables fixed for good (not in, out); its guarded
// clauses go with its bucket's.
void DynamicSolver::retire(Layer& l, int a) {
  Layer::Vars& x = l.v[a];
  l.sat.clause(-x.in);
  if (l.base != Base::STABLE) l.sat.clause(x.out);
  l.touch(a);
}

void DynamicSolver::attack_clauses(Layer& l, int from, int to) {
  if (l.base == Base::STABLE) {
    l.sat.clause(-in(l, from), -in(l, to));  // conflict-free
    return;
  }
  l.sat.clause(-in(l, from), out(l, to));  // an in attacker makes the target out
  if (l.base != Base::CONFLICT_FREE) l.sat.clause(-in(l, to), out(l, from));  // defended
}

void DynamicSolver::add_argument(int a) {
  // Dead incarnations are bounded by the edits too, not only by queries: a
  // run of add/delete cycles without one would otherwise grow the solvers.
  compact();
  need(a);
  if (arg[a].present) throw std::invalid_argument("argument " + slot_name(a) + " exists already");
  arg[a].present = true;
  take_vacant(a);
  pos[a] = static_cast<int>(present.size());
  present.push_back(a);
  for (auto& l : layers)
    if (l) incarnate(*l, a);
  ++version;
}

void DynamicSolver::remove_argument(int a) {
  if (!has_argument(a)) throw std::invalid_argument("no argument " + slot_name(a));
  Arg& x = arg[a];
  for (int b : x.attackers) {
    if (b == a) continue;
    auto& t = arg[b].targets;
    t.erase(std::find(t.begin(), t.end(), a));
    edges.erase(key(b, a));
  }
  for (int t : x.targets) {
    if (t == a) continue;
    auto& at = arg[t].attackers;
    at.erase(std::find(at.begin(), at.end(), a));
    edges.erase(key(a, t));
  }
  edges.erase(key(a, a));
  x.attackers.clear();
  x.targets.clear();
  for (auto& l : layers)
    if (l) retire(*l, a);
  x.present = false;
  const int i = pos[a];
  present[i] = present.back();
  pos[present[i]] = i;
  present.pop_back();
  pos[a] = -1;
  vpos[a] = static_cast<int>(vacant.size());
  vacant.push_back(a);
  ++version;
}

void DynamicSolver::add_attack(int from, int to) {
  if (!has_argument(from)) throw std::invalid_argument("attack from a missing argument " + slot_name(from));
  if (!has_argument(to)) throw std::invalid_argument("attack on a missing argument " + slot_name(to));
  if (!edges.insert(key(from, to)))
    throw std::invalid_argument("attack " + slot_name(from) + " -> " + slot_name(to) + " exists already");
  arg[from].targets.push_back(to);
  arg[to].attackers.push_back(from);
  for (auto& l : layers)
    if (l) {
      attack_clauses(*l, from, to);
      l->touch(to);
    }
  ++version;
}

void DynamicSolver::remove_attack(int from, int to) {
  compact();
  if (!edges.erase(key(from, to)))
    throw std::invalid_argument("no attack " + slot_name(from) + " -> " + slot_name(to));
  auto& t = arg[from].targets;
  t.erase(std::find(t.begin(), t.end(), to));
  auto& at = arg[to].attackers;
  at.erase(std::find(at.begin(), at.end(), from));
  // The attack's clauses cannot be taken back: the target starts afresh,
  // with every attack it still has, and so do the guarded clauses of the
  // arguments it attacks, which name its old variables.
  for (auto& lp : layers) {
    if (!lp) continue;
    Layer& l = *lp;
    retire(l, to);
    incarnate(l, to);
    for (int b : arg[to].attackers) attack_clauses(l, b, to);
    for (int c : arg[to].targets) {
      if (c == to) continue;
      attack_clauses(l, to, c);
      l.touch(c);
    }
  }
  ++version;
}

extension_t DynamicSolver::arguments() const {
  extension_t out(present);
  std::sort(out.begin(), out.end());
  return out;
}

std::vector<std::pair<int, int>> DynamicSolver::attacks() const {
  std::vector<std::pair<int, int>> out;
  for (int a : arguments()) {
    extension_t t = arg[a].targets;
    std::sort(t.begin(), t.end());
    for (int b : t) out.emplace_back(a, b);
  }
  return out;
}

void DynamicSolver::flush(Layer& l) {
  if (!l.dirty) return;
  SatInstance& sat = l.sat;
  if (l.guard) sat.clause(-l.guard);
  const int g = l.guard = sat.new_var();
  // Stopped part-way, the instance stays dirty: the next flush retires g.
  for (std::size_t i = 0; i < present.size(); ++i) {
    stop_every(i);
    const int a = present[i];
    const Layer::Vars& x = l.v[a];
    if (l.base == Base::STABLE) {
      sat.lit(-g);
      sat.lit(x.in);  // in or attacked by an in argument
      for (int b : arg[a].attackers) sat.lit(in(l, b));
      sat.end_clause();
      continue;
    }
    sat.lit(-g);
    sat.lit(-x.out);  // out only through an in attacker
    for (int b : arg[a].attackers) sat.lit(in(l, b));
    sat.end_clause();
    if (l.base != Base::COMPLETE) continue;
    sat.lit(-g);
    sat.lit(x.in);  // in when every attacker is out
    for (int b : arg[a].attackers) sat.lit(-out(l, b));
    sat.end_clause();
  }
  l.dirty = false;
}

bool DynamicSolver::solve(Layer& l, const std::vector<int>& extra) {
  return solve_limited(l, extra, -1) == 10;
}

int DynamicSolver::solve_limited(Layer& l, const std::vector<int>& extra, std::int64_t conflicts) {
  try {
    flush(l);
    if (l.guard) l.sat.assume(l.guard);
    for (int x : extra) l.sat.assume(x);
    return l.sat.solve_limited(conflicts);
  } catch (const Interrupted&) {
    // The steps that were solving may have left marks set.
    std::fill(scratch.begin(), scratch.end(), 0);
    throw;
  }
}



extension_t DynamicSolver::closure(const extension_t& seed) const {
  return extension_of(grounded_labelling_of(Graph{*this}, seed));
}

extension_t DynamicSolver::grow_preferred(const extension_t& ext) {
  View v = view(layer(Base::ADMISSIBLE));
  return steps::grow(v, ext);
}





DynamicSolver::Result DynamicSolver::grown_later(extension_t seed, bool yes) {
  pending_seed = std::move(seed);
  pending_version = version;
  Result r;
  r.yes = yes;
  r.deferred = true;
  return r;
}

extension_t DynamicSolver::deferred_witness() {
  if (pending_version != version) throw std::logic_error("no deferred witness since the last edit");
  return grow_preferred(pending_seed);
}



// The credulously accepted arguments none of which a credulously accepted
// argument attacks, and the largest admissible set among them.
const extension_t& DynamicSolver::ideal() {
  if (ideal_version == version) return ideal_ext;
  View v = view(layer(Base::ADMISSIBLE));
  const extension_t cred = steps::credulous_set(v, {}, [](const extension_t&) {});
  std::vector<char>& inside = scratch;
  for (int a : cred) inside[a] = 1;
  extension_t cand;
  for (int a : cred) {
    bool attacked = false;
    for (int b : arg[a].attackers) attacked = attacked || inside[b];
    if (!attacked) cand.push_back(a);
  }
  for (int a : cred) inside[a] = 0;
  ideal_ext = largest_admissible_subset_of(Graph{*this}, cand);
  ideal_version = version;
  return ideal_ext;
}

// A refutation of a stable question that needed none of its own
// assumptions shows that the framework has no stable extension: every later
// stable question of this version is answered at once.
void DynamicSolver::note_refutation(const Layer& l, const std::vector<int>& question) {
  for (int x : question)
    if (l.sat.failed(x)) return;
  no_stable_version = version;
}

StableWalk* DynamicSolver::stable_walk() {
  Walker& w = walker;
  if (w.version == version) return w.off ? nullptr : w.walk.get();
  w.version = version;
  w.off = false;
  w.index_of.assign(slots(), -1);
  w.slot_of = arguments();
  for (size_t i = 0; i < w.slot_of.size(); ++i) w.index_of[w.slot_of[i]] = static_cast<int>(i);
  std::vector<std::pair<arg_t, arg_t>> atts;
  atts.reserve(edges.size());
  for (int t : w.slot_of)
    for (int b : arg[t].attackers) atts.emplace_back(w.index_of[b], w.index_of[t]);
  w.walk.reset();
  w.ar = std::make_unique<AttackRelation>(static_cast<int>(w.slot_of.size()), atts);
  w.walk = std::make_unique<StableWalk>(*w.ar, grounded_labelling(*w.ar));
  return w.walk.get();
}

int DynamicSolver::stable_race(Layer& l, const std::vector<int>& question, const extension_t& in,
                               const extension_t& out, extension_t& ext) {
  // As the command line's SatEngine::race, the walk given up where a round
  // ends with more than 8 clauses unsatisfied.
  constexpr size_t GIVE_UP = 8;
  bool posed = false;
  for (std::int64_t budget = tune.walk_after;; budget = 2 * budget + 1) {
    if (!tune.walk_first || posed) {
      const bool walking = !walker.off || walker.version != version;
      const int r = solve_limited(l, question, walking ? budget : -1);
      if (r == 10) {
        ext = model(l);
        return 10;
      }
      if (r == 20) return 20;
    }
    StableWalk* w = stable_walk();
    if (!w) continue;
    if (!posed) {
      std::vector<arg_t> win, wout;
      for (int a : in) win.push_back(walker.index_of[a]);
      for (int a : out) wout.push_back(walker.index_of[a]);
      w->pose(win, wout, {});
      posed = true;
    }
    if (w->walk(std::max<std::int64_t>(budget, 1) * tune.walk_ticks)) {
      ext.clear();
      for (arg_t i : w->extension()) ext.push_back(walker.slot_of[i]);
      std::sort(ext.begin(), ext.end());
      return 10;
    }
    if (w->least_unsat() > GIVE_UP) walker.off = true;
  }
}

bool DynamicSolver::conflict_free(const extension_t& ext) const {
  for (int a : ext) {
    if (!has_argument(a)) return false;
    for (int b : arg[a].attackers)
      if (std::binary_search(ext.begin(), ext.end(), b)) return false;
  }
  return true;
}

// Conflict-free, and every attacker of a member is attacked by a member.
bool DynamicSolver::admissible(const extension_t& ext) const {
  if (!conflict_free(ext)) return false;
  for (int a : ext)
    for (int b : arg[a].attackers) {
      bool countered = false;
      for (int c : arg[b].attackers)
        if (std::binary_search(ext.begin(), ext.end(), c)) countered = true;
      if (!countered) return false;
    }
  return true;
}

bool DynamicSolver::stable(const extension_t& ext) const {
  if (!conflict_free(ext)) return false;
  for (int a : present) {
    if (std::binary_search(ext.begin(), ext.end(), a)) continue;
    bool hit = false;
    for (int b : arg[a].attackers)
      if (std::binary_search(ext.begin(), ext.end(), b)) hit = true;
    if (!hit) return false;
  }
  return true;
}

void DynamicSolver::refresh_evidence() {
  if (evidence_version == version) return;
  Evidence next;
  for (auto* pool : {&evidence.admissible, &evidence.preferred})
    for (const extension_t& e : *pool)
      if (admissible(e)) next.admissible.push_back(e);
  for (const extension_t& e : evidence.stable)
    if (stable(e)) next.stable.push_back(e);
  if (next.admissible.size() > EVIDENCE_KEPT)
    next.admissible.erase(next.admissible.begin(),
                          next.admissible.end() - static_cast<std::ptrdiff_t>(EVIDENCE_KEPT));
  evidence = std::move(next);
  evidence_version = version;
}

void DynamicSolver::keep(std::vector<extension_t>& pool, const extension_t& ext) {
  refresh_evidence();
  if (std::find(pool.begin(), pool.end(), ext) != pool.end()) return;
  if (pool.size() >= EVIDENCE_KEPT) pool.erase(pool.begin());
  pool.push_back(ext);
}

const extension_t* DynamicSolver::superset_in(const std::vector<extension_t>& pool,
                                                      const extension_t& s) const {
  for (const extension_t& e : pool)
    if (contains_all(e, s)) return &e;
  return nullptr;
}

const extension_t* DynamicSolver::lacking_in(const std::vector<extension_t>& pool,
                                                     const extension_t& s) const {
  for (const extension_t& e : pool)
    if (!contains_all(e, s)) return &e;
  return nullptr;
}

const std::vector<signed char>& DynamicSolver::grounded_labels() {
  if (labels_version == version) return labels;
  labels.assign(slots(), 0);
  for (int a : grounded()) {
    labels[a] = 1;
    for (int t : arg[a].targets) labels[t] = -1;
  }
  labels_version = version;
  return labels;
}

// Every complete extension holds the grounded extension and nothing it
// attacks, and no admissible set holds an argument it attacks.
std::optional<DynamicSolver::Result> DynamicSolver::settled_by_grounded(Semantics sem,
                                                                        const extension_t& s,
                                                                        bool sceptical_q,
                                                                        bool lazy) {
  if (s.empty() || sem == Semantics::STG || sem == Semantics::GR || sem == Semantics::ID)
    return std::nullopt;
  const std::vector<signed char>& g = grounded_labels();
  bool all_in = true, some_out = false;
  for (int a : s) {
    all_in = all_in && g[a] == 1;
    some_out = some_out || g[a] == -1;
  }
  const bool complete_based = sem != Semantics::AD;
  if (sceptical_q) {
    if (all_in && complete_based) return Result{true, std::nullopt};
    if (!some_out) return std::nullopt;
    if (sem == Semantics::CO) return Result{false, grounded()};
    if (sem == Semantics::PR) {
      if (lazy) return grown_later(grounded(), false);
      return Result{false, grow_preferred(grounded())};
    }
    return std::nullopt;
  }
  if (some_out && sem != Semantics::AD && sem != Semantics::CO && sem != Semantics::PR &&
      sem != Semantics::ST && sem != Semantics::SST)
    return std::nullopt;
  if (some_out) return Result{};
  if (all_in && (sem == Semantics::AD || sem == Semantics::CO)) return Result{true, grounded()};
  if (all_in && sem == Semantics::PR) {
    if (lazy) return grown_later(grounded(), true);
    return Result{true, grow_preferred(grounded())};
  }
  return std::nullopt;
}

namespace {

DynamicSolver::Result yes_with(extension_t w) { return {true, std::move(w)}; }
DynamicSolver::Result no_with(extension_t w) { return {false, std::move(w)}; }

}  // namespace

DynamicSolver::Result DynamicSolver::credulous(Semantics sem, const extension_t& s, bool lazy) {
  compact();
  for (int a : s)
    if (!has_argument(a)) throw std::invalid_argument("no argument " + slot_name(a));
  if (auto r = settled_by_grounded(sem, s, false, lazy)) return *r;
  switch (sem) {
    case Semantics::GR: {
      extension_t g = grounded();
      if (!contains_all(g, s)) return {};
      return yes_with(std::move(g));
    }
    case Semantics::ID: {
      const extension_t& i = ideal();
      if (!contains_all(i, s)) return {};
      return yes_with(i);
    }
    case Semantics::AD:
    case Semantics::CO:
    case Semantics::PR: {
      refresh_evidence();
      if (sem == Semantics::PR)
        if (const extension_t* p = superset_in(evidence.preferred, s)) return yes_with(*p);
      const extension_t* known = superset_in(evidence.admissible, s);
      if (!known) known = superset_in(evidence.stable, s);
      extension_t m;
      if (known) {
        m = *known;
      } else {
        // An instance first made for credulous questions on a framework of
        // 5 or more attacks per argument stays in stable mode, as the
        // command line's credulous instances do: on the dynamic track DC-CO
        // 7.2 to 5.4 s on n256p5q2_e, 1.3 to 0.8 s on A-2-stb_428_430, but
        // 0.34 to 1.08 s on the sparse a1210993_20150717_0403.gml.80
        // (sceptical questions on dense frameworks lose too: DS-PR on
        // n512p5q2_vh 5.6 to 8.7 s).
        Layer& l = layer(Base::ADMISSIBLE, edges.size() >= tune.dense_attacks * present.size());
        std::vector<int> lits;
        for (int a : s) lits.push_back(in(l, a));
        const int r = solve_limited(l, lits, s.empty() ? -1 : tune.split_after);
        if (r == 20) return {};
        if (r == 10) {
          m = model(l);
        } else {
          // A long question is split on the defenders, as the command line
          // does; the refuted ones are excluded for this question only.
          View v = view(l);
          const ScopedActivation q(l.sat);
          lits.push_back(q.lit());
          if (!steps::split_on_defenders(v, s.front(), lits, q.lit(), m)) return {};
        }
        keep(evidence.admissible, m);
      }
      if (sem == Semantics::AD) return yes_with(std::move(m));
      if (sem == Semantics::CO) return yes_with(closure(m));
      if (lazy) return grown_later(std::move(m), true);
      extension_t p = grow_preferred(std::move(m));
      keep(evidence.preferred, p);
      return yes_with(std::move(p));
    }
    case Semantics::ST: {
      refresh_evidence();
      if (const extension_t* e = superset_in(evidence.stable, s)) return yes_with(*e);
      if (no_stable_version == version) return {};
      Layer& l = layer(Base::STABLE);
      std::vector<int> lits;
      for (int a : s) lits.push_back(in(l, a));
      if (!solve(l, lits)) {
        note_refutation(l, lits);
        return {};
      }
      extension_t m = model(l);
      keep(evidence.stable, m);
      return yes_with(std::move(m));
    }
    case Semantics::SST: return range_query(Base::COMPLETE, s, true);
    case Semantics::STG: return range_query(Base::CONFLICT_FREE, s, true);
  }
  return {};
}

DynamicSolver::Result DynamicSolver::sceptical(Semantics sem, const extension_t& s, bool lazy) {
  compact();
  for (int a : s)
    if (!has_argument(a)) throw std::invalid_argument("no argument " + slot_name(a));
  if (s.empty()) return {true, std::nullopt};
  if (auto r = settled_by_grounded(sem, s, true, lazy)) return *r;
  switch (sem) {
    case Semantics::GR:
    case Semantics::ID:
    case Semantics::CO: {
      extension_t e = sem == Semantics::ID ? ideal() : grounded();
      if (contains_all(e, s)) return {true, std::nullopt};
      return no_with(std::move(e));
    }
    case Semantics::AD: return no_with({});
    case Semantics::ST: {
      refresh_evidence();
      if (const extension_t* e = lacking_in(evidence.stable, s)) return no_with(*e);
      if (no_stable_version == version) return {true, std::nullopt};
      Layer& l = layer(Base::STABLE);
      const ScopedActivation q(l.sat);
      l.sat.lit(-q.lit());
      for (int a : s) l.sat.lit(-in(l, a));
      l.sat.end_clause();
      // On dense frameworks the walk races the solver for a stable
      // extension lacking the argument (it takes one argument to lack):
      // dynamic track DS-ST n512p5q2_vh (about 100 attacks per argument in
      // the harness) 1.57 to 0.25 s, n256p5q2_e (about 50) 1.36 to 0.77 s;
      // below 40 it costs more than it wins (n256p3q08n, about 28: 18 to
      // 24 s; A-2-stb_428_430 0.43 to 0.84 s), and on DC-ST it won nowhere.
      extension_t m;
      const bool race = s.size() == 1 && edges.size() >= tune.walk_attacks * present.size();
      const int r = race ? stable_race(l, {q.lit()}, {}, s, m)
                         : solve(l, {q.lit()}) ? 10 : 20;
      if (r == 20) {
        note_refutation(l, {q.lit()});
        return {true, std::nullopt};
      }
      if (!race) m = model(l);
      keep(evidence.stable, m);
      return no_with(std::move(m));
    }
    case Semantics::PR: return preferred_sceptical(s, lazy);
    case Semantics::SST: return range_query(Base::COMPLETE, s, false);
    case Semantics::STG: return range_query(Base::CONFLICT_FREE, s, false);
  }
  return {};
}

// Some preferred extension lacks a member of `s`: when no admissible set
// holds all of `s`, any does; when an admissible set attacks one, the
// preferred extension grown from it; otherwise admissible sets lacking one
// are grown until one stays without, each preferred extension found with
// all of `s` excluded with its subsets.
DynamicSolver::Result DynamicSolver::preferred_sceptical(const extension_t& s, bool lazy) {
  refresh_evidence();
  if (const extension_t* p = lacking_in(evidence.preferred, s)) return no_with(*p);
  if (const extension_t* st = lacking_in(evidence.stable, s)) return no_with(*st);
  // A known admissible set attacking a member of `s` grows to a preferred
  // extension without it.
  for (const extension_t& e : evidence.admissible)
    for (int a : s)
      for (int b : arg[a].attackers)
        if (std::binary_search(e.begin(), e.end(), b)) {
          if (lazy) return grown_later(e, false);
          extension_t p = grow_preferred(e);
          keep(evidence.preferred, p);
          return no_with(std::move(p));
        }
  Layer& l = layer(Base::ADMISSIBLE);
  std::vector<int> lits;
  for (int a : s) lits.push_back(in(l, a));
  {
    // Three questions raced under doubling conflict budgets, as any may be
    // the easy one on dense frameworks: an admissible set attacking a
    // member of `s`, a stable extension lacking one (which is preferred),
    // and, on a quarter of the budget, whether some admissible set holds
    // all of `s` (if none, every preferred extension lacks one). On the
    // dynamic track, n512p5q2_vh DS-PR took 5.3 s asking the last first and
    // alone, 0.8 s so; n256p3q08n 37 s, 47 s so.
    const ScopedActivation q(l.sat);
    l.sat.lit(-q.lit());
    for (int a : s) l.sat.lit(out(l, a));
    l.sat.end_clause();
    std::optional<ScopedActivation> qs;
    Layer* st = nullptr;
    int found = 0;
    bool hold_open = !superset_in(evidence.admissible, s);  // not yet shown that one holds `s`
    bool stable_open = true;  // not yet shown that every stable extension holds `s`
    for (std::int64_t budget = tune.race_start; !found; budget = 2 * budget + 1) {
      const bool last = !hold_open && !stable_open;
      found = solve_limited(l, {q.lit()}, last ? -1 : budget);
      if (found || last) break;
      if (stable_open) {
        if (!st) {
          st = &layer(Base::STABLE);
          qs.emplace(st->sat);
          st->sat.lit(-qs->lit());
          for (int a : s) st->sat.lit(-in(*st, a));
          st->sat.end_clause();
        }
        const int r = solve_limited(*st, {qs->lit()}, budget);
        if (r == 10) {
          extension_t m = model(*st);
          keep(evidence.stable, m);
          return no_with(std::move(m));
        }
        stable_open = r == 0;
      }
      if (hold_open) {
        const int h = solve_limited(l, lits, budget / 4);
        if (h == 20) return lazy ? grown_later({}, false) : no_with(grow_preferred({}));
        if (h == 10) {
          keep(evidence.admissible, model(l));
          hold_open = false;
        }
      }
    }
    if (found == 10) {
      extension_t m = model(l);
      keep(evidence.admissible, m);
      if (lazy) return grown_later(std::move(m), false);
      extension_t p = grow_preferred(std::move(m));
      keep(evidence.preferred, p);
      return no_with(std::move(p));
    }
  }
  // The loop of sat/steps.h: the known preferred extensions (all hold `s`)
  // are attacked through their cores from the start.
  View v = view(l);
  std::vector<extension_t> attacked;
  for (const extension_t& p : evidence.preferred) attacked.push_back(steps::defence_core(v, p, s));
  const steps::ScepticalResult r = steps::sceptical_preferred(
      v, s, attacked, true, [] { return TRUE_LIT; }, [] { return false; });
  if (r.yes) return {true, std::nullopt};
  keep(evidence.preferred, r.witness);
  return no_with(r.witness);
}

// Semi-stable (complete base) and stage (conflict-free base): a candidate
// meeting the question is grown to a maximal range; the extensions of that
// range are the semantics' own, so one meeting the question answers it, and
// otherwise every candidate within that range is excluded.
DynamicSolver::Result DynamicSolver::range_query(Base base, const extension_t& s, bool credulous_q) {
  Layer& l = layer(base);
  View v = view(l);
  // q: the sceptical question's clause; x: the ranges excluded.
  const ScopedActivation q(l.sat), x(l.sat);
  std::vector<int> want;
  if (credulous_q) {
    for (int a : s) want.push_back(in(l, a));
  } else {
    l.sat.lit(-q.lit());
    for (int a : s) l.sat.lit(-in(l, a));
    l.sat.end_clause();
    want.push_back(q.lit());
  }
  extension_t ext;
  if (!steps::range_search(v, x.lit(), want, ext, [&](const extension_t& range) {
        steps::clause_beyond(v, x.lit(), range, true);
      }))
    return {!credulous_q, std::nullopt};
  return {credulous_q, std::move(ext)};
}

std::vector<extension_t> DynamicSolver::enumerate_preferred(int max_cnt) {
  Layer& l = layer(Base::ADMISSIBLE);
  View v = view(l);
  std::vector<extension_t> out;
  const ScopedActivation q(l.sat);
  while (max_cnt <= 0 || static_cast<int>(out.size()) < max_cnt) {
    if (!solve(l, {q.lit()})) break;
    out.push_back(steps::grow(v, model(l)));
    steps::clause_beyond(v, q.lit(), out.back(), false);
  }
  return out;
}

std::vector<extension_t> DynamicSolver::extensions(Semantics sem, int max_cnt) {
  compact();
  auto models = [&](Base base, bool incomparable) {
    View v = view(layer(base));
    return steps::enumerate(v, max_cnt, {}, incomparable);
  };
  auto ranges = [&](Base base) {
    Layer& l = layer(base);
    View v = view(l);
    const ScopedActivation q(l.sat);
    return steps::enumerate_ranges(v, max_cnt, q.lit(), {}, [&](const extension_t& range) {
      steps::clause_beyond(v, q.lit(), range, true);
    });
  };
  switch (sem) {
    case Semantics::GR: return {grounded()};
    case Semantics::ID: return {ideal()};
    case Semantics::AD:
      if (max_cnt == 1) return {extension_t()};
      return models(Base::ADMISSIBLE, false);
    case Semantics::CO: return models(Base::COMPLETE, false);
    case Semantics::ST: return models(Base::STABLE, true);
    case Semantics::PR: return enumerate_preferred(max_cnt);
    case Semantics::SST: return ranges(Base::COMPLETE);
    case Semantics::STG: return ranges(Base::CONFLICT_FREE);
  }
  return {};
}

std::vector<char> DynamicSolver::accepted(Semantics sem, bool sceptical_q) {
  compact();
  std::vector<char> out(slots(), 0);
  auto mark = [&](const extension_t& set) {
    for (int a : set) out[a] = 1;
  };
  if (sem == Semantics::GR || sem == Semantics::ID ||
      (sceptical_q && sem == Semantics::CO)) {
    mark(sem == Semantics::ID ? ideal() : grounded());
    return out;
  }
  if (sceptical_q && sem == Semantics::AD) return out;
  if (!sceptical_q && sem != Semantics::SST && sem != Semantics::STG) {
    View v = view(layer(sem == Semantics::ST ? Base::STABLE : Base::ADMISSIBLE));
    mark(steps::credulous_set(v, {}, [](const extension_t&) {}));
    return out;
  }
  if (sceptical_q && sem == Semantics::ST) {
    // Refuted: outside some stable extension; each model refutes its outside.
    View v = view(layer(Base::STABLE));
    std::vector<char> refuted(slots(), 0);
    steps::sceptical_set(v, {}, refuted);
    for (int a : present) out[a] = !refuted[a];
    return out;
  }
  if (sceptical_q && sem == Semantics::PR) {
    // Only a credulously accepted argument that no credulously accepted one
    // attacks can be in every preferred extension. Those are asked as one
    // set: every preferred extension holds all of them, or the witness
    // lacks some, which drop out.
    View v = view(layer(Base::ADMISSIBLE));
    bool whole = false;
    const extension_t cred =
        steps::credulous_set(v, {}, [](const extension_t&) {}, tune.all_credulous_budget, &whole);
    if (!whole) return sceptical_one_by_one(sem, cred);
    extension_t open = steps::unattacked_within(v, cred);
    while (!open.empty()) {
      const Result r = sceptical(sem, open);
      if (r.yes) {
        mark(open);
        return out;
      }
      // A NO always carries a preferred extension lacking a member; should
      // one not, the arguments left get a question each.
      if (!r.witness) break;
      const extension_t& w = *r.witness;
      extension_t kept;
      std::set_intersection(open.begin(), open.end(), w.begin(), w.end(), std::back_inserter(kept));
      if (kept.size() == open.size()) break;
      open.swap(kept);
    }
    for (int a : open) out[a] = sceptical(sem, {a}).yes;
    return out;
  }
  return one_by_one(sem, sceptical_q, arguments());
}

// Too hard to finish on dense frameworks, where the single questions end at
// once: an argument a credulously accepted one attacks is still refuted,
// and the rest get a question each.
std::vector<char> DynamicSolver::sceptical_one_by_one(Semantics sem, const extension_t& cred) {
  std::vector<char>& refuted = scratch;
  for (int a : cred)
    for (int b : arg[a].targets) refuted[b] = 1;
  std::vector<int> open;
  for (int a : arguments())
    if (!refuted[a]) open.push_back(a);
  for (int a : cred)
    for (int b : arg[a].targets) refuted[b] = 0;
  return one_by_one(sem, true, std::move(open));
}

// One question per argument of `open`; each witness settles others, and
// the open ones are kept in a list so that a witness costs its own size and
// the list's.
std::vector<char> DynamicSolver::one_by_one(Semantics sem, bool sceptical_q, std::vector<int> open) {
  std::vector<char> out(slots(), 0);
  std::vector<char>& member = scratch;
  for (size_t i = 0; i < open.size(); ++i) {
    const int a = open[i];
    const Result r = sceptical_q ? sceptical(sem, {a}) : credulous(sem, {a});
    out[a] = r.yes;
    if (!r.witness) continue;
    const extension_t& w = *r.witness;
    for (int b : w) member[b] = 1;
    size_t k = i + 1;
    for (size_t j = i + 1; j < open.size(); ++j) {
      const int b = open[j];
      if (!sceptical_q && member[b]) out[b] = 1;
      else if (!(sceptical_q && !member[b])) open[k++] = b;
    }
    open.resize(k);
    for (int b : w) member[b] = 0;
  }
  return out;
}

}  // namespace tarvind
