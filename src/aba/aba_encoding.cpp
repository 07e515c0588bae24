#include "aba/aba_encoding.h"

#include "aba/strong_parts.h"

#include <algorithm>
#include <cstdlib>
#include <unordered_map>

namespace tarvind {

namespace {

// Th of the assumptions a with pick(a).
template <class Pick>
std::vector<char> theory(AbaDerivation& d, Pick pick) {
  const ABAF& f = d.framework;
  std::vector<char> start(f.atom_cnt(), 0), out;
  for (atom_t a = 0; a < f.atom_cnt(); ++a) start[a] = f.is_assumption(a) && pick(a);
  d.derive(start, out);
  return out;
}

}  // namespace

void AbaEncoding::build(const ABAF& f, SatInstance& sat, Base base,
                        const std::vector<signed char>& fixed) {
  fw = &f;
  const int n = f.atom_cnt();
  derivation = std::make_unique<AbaDerivation>(f);
  head_off.assign(n + 1, 0);
  for (int r = 0; r < f.rule_cnt(); ++r) ++head_off[f.head(r) + 1];
  for (int p = 0; p < n; ++p) head_off[p + 1] += head_off[p];
  head_rules.resize(f.rule_cnt());
  std::vector<int> fill(head_off.begin(), head_off.end() - 1);
  for (int r = 0; r < f.rule_cnt(); ++r) head_rules[fill[f.head(r)]++] = r;

  // Copy 1: every set searched holds the fixed members and none of the
  // excluded ones, so Th(S) lies between these two.
  const std::vector<char> lo1 = theory(*derivation, [&](atom_t a) { return fixed[a] > 0; });
  const std::vector<char> hi1 = theory(*derivation, [&](atom_t a) { return fixed[a] >= 0; });
  Copy& c1 = copies[0];
  c1.lit.assign(n, 0);
  free.clear();
  for (atom_t a = 0; a < n; ++a) {
    if (!f.is_assumption(a)) continue;
    if (fixed[a] != 0) {
      c1.lit[a] = fixed[a] > 0 ? TRUE_LIT : FALSE_LIT;
    } else {
      c1.lit[a] = sat.new_var();
      free.push_back(a);
    }
  }
  build_copy(c1, sat, lo1, hi1, true);

  copy_cnt = base == Base::STABLE ? 1 : 2;
  if (copy_cnt == 2) {
    // Copy 2: U holds every assumption that no possible S attacks and
    // none that the fixed members attack.
    Copy& c2 = copies[1];
    c2.lit.assign(n, 0);
    std::vector<signed char> u_fixed(n, 0);
    for (atom_t a = 0; a < n; ++a) {
      if (!f.is_assumption(a)) continue;
      const atom_t c = f.contrary(a);
      if (c < 0 || !hi1[c]) u_fixed[a] = 1;
      else if (lo1[c]) u_fixed[a] = -1;
      c2.lit[a] = u_fixed[a] > 0 ? TRUE_LIT : u_fixed[a] < 0 ? FALSE_LIT : sat.new_var();
    }
    const std::vector<char> lo2 = theory(*derivation, [&](atom_t a) { return u_fixed[a] > 0; });
    const std::vector<char> hi2 = theory(*derivation, [&](atom_t a) { return u_fixed[a] >= 0; });
    build_copy(c2, sat, lo2, hi2, base == Base::COMPLETE);
  }

  if (copy_cnt == 2)
    // S lies in U, so Th(S) lies in Th(U): redundant, but it lets the
    // defence constraints on Th(U) reach Th(S) by propagation.
    for (atom_t p = 0; p < n; ++p) sat.clause(-c1.lit[p], copies[1].lit[p]);
  for (atom_t a = 0; a < n; ++a) {
    if (!f.is_assumption(a)) continue;
    const int x = c1.lit[a];
    const atom_t c = f.contrary(a);
    if (c < 0) {
      // Never attacked: defended by every set, outside no stable one.
      if (base != Base::ADMISSIBLE) sat.clause(x);
      continue;
    }
    const int attacked = c1.lit[c];
    sat.clause(-x, -attacked);  // conflict-free
    if (base == Base::STABLE) {
      sat.clause(x, attacked);
      continue;
    }
    const int u = copies[1].lit[a], u_attacks = copies[1].lit[c];
    sat.clause(attacked, u);    // not attacked by S: in U
    sat.clause(-x, -u_attacks);  // S defends its members
    if (base == Base::COMPLETE) {
      sat.clause(-u, -attacked);  // U exactly
      sat.clause(x, u_attacks);   // S holds what it defends
    }
  }
}

void AbaEncoding::build_copy(Copy& c, SatInstance& sat, const std::vector<char>& lower,
                             const std::vector<char>& upper, bool exact) {
  const ABAF& f = *fw;
  const int n = f.atom_cnt();
  c.exact = exact;
  for (atom_t p = 0; p < n; ++p)
    if (!f.is_assumption(p)) {
      c.lit[p] = lower[p] ? TRUE_LIT : !upper[p] ? FALSE_LIT : sat.new_var();
      c.open_cnt += !is_const(c.lit[p]);
    }
  c.beta.assign(f.rule_cnt(), 0);
  std::vector<int> body;
  for (int r = 0; r < f.rule_cnt(); ++r) {
    const atom_t h = f.head(r);
    if (is_const(c.lit[h])) continue;  // derived or underivable whatever S is
    body.clear();
    bool dead = false;
    for (const atom_t* b = f.body_begin(r); b != f.body_end(r) && !dead; ++b) {
      const int l = c.lit[*b];
      // A rule with its head in the body never gives the head first.
      dead = l == FALSE_LIT || *b == h;
      if (l != TRUE_LIT) body.push_back(l);
    }
    if (dead || body.empty()) continue;  // an empty body made the head a constant
    if (!exact) {
      for (int l : body) sat.lit(-l);
      sat.lit(c.lit[h]);
      sat.end_clause();
      continue;
    }
    int beta = body.front();
    if (body.size() > 1) {
      beta = sat.new_var();
      for (int l : body) sat.clause(-beta, l);
      for (int l : body) sat.lit(-l);
      sat.lit(beta);
      sat.end_clause();
    }
    c.beta[r] = beta;
    sat.clause(-beta, c.lit[h]);
  }
  if (!exact) return;
  // Completion: a derived atom has a rule whose body holds.
  for (atom_t p = 0; p < n; ++p) {
    if (f.is_assumption(p) || is_const(c.lit[p])) continue;
    sat.lit(-c.lit[p]);
    for (int k = head_off[p]; k < head_off[p + 1]; ++k)
      if (c.beta[head_rules[k]]) sat.lit(c.beta[head_rules[k]]);
    sat.end_clause();
  }
}

extension_t AbaEncoding::model(const SatInstance& sat) const {
  extension_t s;
  for (atom_t a = 0; a < fw->atom_cnt(); ++a)
    if (fw->is_assumption(a) && sat.val(copies[0].lit[a])) s.push_back(a);
  return s;
}

bool AbaEncoding::founded(SatInstance& sat, std::int64_t round) {
  // The model is read whole before any clause goes in: adding one ends the
  // solver's satisfied state.
  bool ok = true;
  for (int k = 0; k < copy_cnt; ++k)
    if (copies[k].exact && !founded_copy(copies[k], sat)) ok = false;
  if (ok) return true;
  ++loop_rounds;
  for (const Loop& l : loops) add_loop(copies[l.copy], sat, l.atoms);
  loops.clear();
  if (round + 1 >= rank_after && !ranks_dropped)
    for (int k = 0; k < copy_cnt; ++k) {
      Copy& c = copies[k];
      if (c.looped_cnt > c.ranked_cnt + c.ranked_cnt / 2 && c.looped_cnt <= RANK_SHARE * c.open_cnt) rank(c, sat);
    }
  return false;
}

void AbaEncoding::drop_ranks(SatInstance& sat) {
  if (guard) sat.clause(-guard);
  guard = 0;
  ranks_dropped = true;
}

void AbaEncoding::rank(Copy& c, SatInstance& sat) {
  const ABAF& f = *fw;
  const int n = f.atom_cnt();
  c.ranked_cnt = c.looped_cnt;
  const std::vector<char>& in = c.looped;
  // Edges from a body atom to the head, both looped, of the rules that can
  // fire, and their strongly connected parts.
  std::vector<int> off(n + 1, 0), out;
  for (int r = 0; r < f.rule_cnt(); ++r)
    if (c.beta[r] && in[f.head(r)])
      for (const atom_t* b = f.body_begin(r); b != f.body_end(r); ++b)
        if (in[*b]) ++off[*b + 1];
  for (int p = 0; p < n; ++p) off[p + 1] += off[p];
  out.resize(off[n]);
  {
    std::vector<int> fill(off.begin(), off.end() - 1);
    for (int r = 0; r < f.rule_cnt(); ++r)
      if (c.beta[r] && in[f.head(r)])
        for (const atom_t* b = f.body_begin(r); b != f.body_end(r); ++b)
          if (in[*b]) out[fill[*b]++] = f.head(r);
  }
  std::vector<int> part_of;
  std::vector<int> part_size(strong_parts(n, off, out, [&](int p) { return in[p] != 0; }, part_of), 0);
  for (atom_t p = 0; p < n; ++p)
    if (part_of[p] >= 0) ++part_size[part_of[p]];
  // Bits 0 (the highest) .. width-1 of p's rank: bit_base[p] + j. A part
  // of one atom needs none (a rule through its own head is dead).
  std::vector<int> width(n, 0), bit_base(n, 0);
  for (atom_t p = 0; p < n; ++p) {
    if (part_of[p] < 0 || part_size[part_of[p]] < 2) continue;
    while ((1 << width[p]) < part_size[part_of[p]]) ++width[p];
    bit_base[p] = sat.vars() + 1;
    for (int j = 0; j < width[p]; ++j) sat.new_var();
    ++ranked_atoms;
  }
  // less(q, h) -> rank(q) < rank(h), through g_j: q's bits from j on are
  // below h's (g_j -> q_j <= h_j, and g_j -> (not q_j and h_j) or g_j+1).
  // One per pair of atoms, whatever the rules sharing it.
  std::unordered_map<std::uint64_t, int> less;
  auto less_lit = [&](atom_t q, atom_t h) {
    const std::uint64_t key = static_cast<std::uint64_t>(q) * static_cast<std::uint64_t>(n) + h;
    auto it = less.find(key);
    if (it != less.end()) return it->second;
    const int w = width[h], first = sat.vars() + 1;
    for (int j = 0; j < w; ++j) sat.new_var();
    for (int j = 0; j < w; ++j) {
      const int g = first + j, qj = bit_base[q] + j, hj = bit_base[h] + j;
      if (j + 1 < w) {
        sat.clause(-g, -qj, hj);
        sat.clause(-g, -qj, g + 1);
        sat.clause(-g, hj, g + 1);
      } else {
        sat.clause(-g, -qj);
        sat.clause(-g, hj);
      }
    }
    less.emplace(key, first);
    return first;
  };
  // A ranked atom's support: a rule from outside its part, or one from
  // inside (sigma) whose body holds and ranks lower there.
  std::vector<int> support(f.rule_cnt(), 0);
  for (int r = 0; r < f.rule_cnt(); ++r) {
    const atom_t h = f.head(r);
    if (!c.beta[r] || !width[h]) continue;
    support[r] = c.beta[r];
    int sigma = 0;
    for (const atom_t* b = f.body_begin(r); b != f.body_end(r); ++b) {
      if (!in[*b] || part_of[*b] != part_of[h]) continue;
      if (!sigma) {
        sigma = sat.new_var();
        sat.clause(-sigma, c.beta[r]);
      }
      sat.clause(-sigma, less_lit(*b, h));
    }
    if (sigma) support[r] = sigma;
  }
  if (!guard) guard = sat.new_var();
  for (atom_t p = 0; p < n; ++p) {
    if (!width[p]) continue;
    sat.lit(-guard);
    sat.lit(-c.lit[p]);
    for (int k = head_off[p]; k < head_off[p + 1]; ++k)
      if (support[head_rules[k]]) sat.lit(support[head_rules[k]]);
    sat.end_clause();
  }
}

bool AbaEncoding::founded_copy(Copy& c, SatInstance& sat) {
  const ABAF& f = *fw;
  const int n = f.atom_cnt();
  start.assign(n, 0);
  for (atom_t a = 0; a < n; ++a)
    if (f.is_assumption(a)) start[a] = sat.val(c.lit[a]);
  derivation->derive(start, th);
  // The Horn clauses make the model's atoms a superset of Th; the rest of
  // them is unfounded.
  std::vector<atom_t> l_set;
  unfounded.assign(n, 0);
  for (atom_t p = 0; p < n; ++p)
    if (!f.is_assumption(p) && !is_const(c.lit[p]) && !th[p] && sat.val(c.lit[p])) {
      unfounded[p] = 1;
      l_set.push_back(p);
    }
  if (l_set.empty()) return true;

  // Tarjan's strongly connected parts of the unfounded atoms, an edge from
  // p to each unfounded body atom of p's rules whose body holds. A part that
  // reaches no other has all its outside supports false.
  auto successors = [&](atom_t p, std::vector<atom_t>& out) {
    out.clear();
    for (int k = head_off[p]; k < head_off[p + 1]; ++k) {
      const int r = head_rules[k];
      if (!c.beta[r] || !sat.val(c.beta[r])) continue;
      for (const atom_t* b = f.body_begin(r); b != f.body_end(r); ++b)
        if (unfounded[*b]) out.push_back(*b);
    }
  };
  index.assign(n, -1);
  low.assign(n, 0);
  comp.assign(n, 0);  // 1 while on the stack
  std::vector<std::vector<atom_t>> succ(l_set.size());
  std::vector<int> slot(n, -1);
  for (size_t i = 0; i < l_set.size(); ++i) {
    slot[l_set[i]] = static_cast<int>(i);
    successors(l_set[i], succ[i]);
  }
  int counter = 0;
  std::vector<std::pair<atom_t, size_t>> dfs;
  for (atom_t root : l_set) {
    if (index[root] >= 0) continue;
    dfs.emplace_back(root, 0);
    index[root] = low[root] = counter++;
    stack.push_back(root);
    comp[root] = 1;
    while (!dfs.empty()) {
      auto& [v, k] = dfs.back();
      const std::vector<atom_t>& out = succ[slot[v]];
      if (k < out.size()) {
        const atom_t w = out[k++];
        if (index[w] < 0) {
          index[w] = low[w] = counter++;
          stack.push_back(w);
          comp[w] = 1;
          dfs.emplace_back(w, 0);
        } else if (comp[w]) {
          low[v] = std::min(low[v], index[w]);
        }
        continue;
      }
      const atom_t done = v;
      dfs.pop_back();
      if (!dfs.empty()) low[dfs.back().first] = std::min(low[dfs.back().first], low[done]);
      if (low[done] != index[done]) continue;
      part.clear();
      atom_t w;
      do {
        w = stack.back();
        stack.pop_back();
        comp[w] = 0;
        part.push_back(w);
      } while (w != done);
      // Only a part whose outside supports are all false needs a formula.
      for (atom_t p : part) unfounded[p] = 2;
      bool supported = false;
      for (atom_t p : part)
        for (int k2 = head_off[p]; k2 < head_off[p + 1] && !supported; ++k2) {
          const int r = head_rules[k2];
          if (!c.beta[r] || !sat.val(c.beta[r])) continue;
          bool outside = true;
          for (const atom_t* b = f.body_begin(r); b != f.body_end(r) && outside; ++b) outside = unfounded[*b] != 2;
          supported = outside;
        }
      if (!supported) loops.push_back({static_cast<int>(&c - copies), part});
      for (atom_t p : part) unfounded[p] = 1;
    }
  }
  return false;
}

void AbaEncoding::add_loop(Copy& c, SatInstance& sat, const std::vector<atom_t>& loop) {
  const ABAF& f = *fw;
  in_loop.resize(f.atom_cnt(), 0);
  for (atom_t p : loop) in_loop[p] = 1;
  std::vector<int> outside;
  for (atom_t p : loop)
    for (int k = head_off[p]; k < head_off[p + 1]; ++k) {
      const int r = head_rules[k];
      if (!c.beta[r]) continue;
      bool ext = true;
      for (const atom_t* b = f.body_begin(r); b != f.body_end(r) && ext; ++b) ext = !in_loop[*b];
      if (ext) outside.push_back(c.beta[r]);
    }
  c.looped.resize(f.atom_cnt(), 0);
  for (atom_t p : loop) {
    in_loop[p] = 0;
    if (!c.looped[p]) {
      c.looped[p] = 1;
      ++c.looped_cnt;
    }
  }
  if (outside.empty()) {
    for (atom_t p : loop) sat.clause(-c.lit[p]);
    loop_clauses += static_cast<std::int64_t>(loop.size());
    return;
  }
  const int s = sat.new_var();
  sat.lit(-s);
  for (int l : outside) sat.lit(l);
  sat.end_clause();
  for (atom_t p : loop) sat.clause(-c.lit[p], s);
  loop_clauses += static_cast<std::int64_t>(loop.size()) + 1;
}

}  // namespace tarvind
