/*
 * Turns a flat ABA framework into a CNF for its admissible, complete or stable assumption sets and
 * appends the clauses that individual claims need. aba_base_cnf finds the cyclic parts once, then
 * has add_copy encode derivation for S and, unless the base is stable, for U in a second block of
 * variables. The aba_add_ functions extend that formula through S's atom variables 1 to n, so they
 * rely on its numbering. aba_violation and aba_derives use no formula: they test one given set by
 * computing theories directly.
 */
#include "certify/aba_cnf.h"

#include "aba/strong_parts.h"

#include <algorithm>
#include <initializer_list>
#include <string>

namespace tarvind {

namespace {

// The cyclic parts of the rules' atom graph (body atom to head): part[p]
// numbers p's strongly connected part when it is cyclic (two atoms or
// more, or a rule with p in its own body), else -1; size[part] its atoms.
void cyclic_parts(const ABAF& f, std::vector<int>& part, std::vector<int>& size) {
  const int n = f.atom_cnt();
  // Counts go one slot up, so after the running sum off[p] is the start of p's edges in out and
  // off[p + 1] their end.
  std::vector<int> off(n + 1, 0), out;  // edges body atom -> head
  for (int r = 0; r < f.rule_cnt(); ++r)
    for (const atom_t* b = f.body_begin(r); b != f.body_end(r); ++b) ++off[*b + 1];
  for (int p = 0; p < n; ++p) off[p + 1] += off[p];
  out.resize(off[n]);
  std::vector<int> fill(off.begin(), off.end() - 1);
  std::vector<char> self(n, 0);
  for (int r = 0; r < f.rule_cnt(); ++r)
    for (const atom_t* b = f.body_begin(r); b != f.body_end(r); ++b) {
      out[fill[*b]++] = f.head(r);
      if (*b == f.head(r)) self[*b] = 1;
    }
  std::vector<int> comp;
  const int comps = strong_parts(n, off, out, [](int) { return true; }, comp);
  std::vector<int> count(comps, 0);
  for (int p = 0; p < n; ++p) ++count[comp[p]];
  part.assign(n, -1);
  size.clear();
  // Scanning atoms in ascending order numbers the cyclic parts by their lowest atom, whatever
  // order strong_parts gave them.
  std::vector<int> renumber(comps, -1);
  for (int p = 0; p < n; ++p) {
    const int c = comp[p];
    if (count[c] < 2 && !self[p]) continue;
    if (renumber[c] < 0) {
      renumber[c] = static_cast<int>(size.size());
      size.push_back(count[c]);
    }
    part[p] = renumber[c];
  }
}

// Bits of a rank below `size`: 0 for one atom (a rule through its own
// head never supports it).
int rank_bits(int size) {
  // The smallest b with 2^b >= size, so every atom of a part can have a rank of its own: size 2
  // gives 1, sizes 3 and 4 give 2, size 5 gives 3.
  int bits = 0;
  while ((1 << bits) < size) ++bits;
  return bits;
}

// One copy's derivation over atom variables first+p: bodies, support,
// binary ranks; new variables from cnf.vars on.
void add_copy(Cnf& cnf, const ABAF& f, int first, const std::vector<int>& part, const std::vector<int>& size) {
  const int n = f.atom_cnt(), rules = f.rule_cnt();
  const auto v = [first](atom_t p) { return first + p; };
  // Variables are handed out in separate passes: bodies, ranks, sigmas, then comparisons. Merging
  // passes would renumber them. Here 0 means a rule has no such variable.
  std::vector<int> beta(rules, 0), sigma(rules, 0), rank_base(n, 0), width(n, 0);
  for (int r = 0; r < rules; ++r)
    if (f.body_size(r) > 0) beta[r] = ++cnf.vars;
  for (int p = 0; p < n; ++p)
    if (part[p] >= 0) {
      width[p] = rank_bits(size[part[p]]);
      rank_base[p] = cnf.vars;  // bit j (0 the highest): rank_base[p] + 1 + j
      cnf.vars += width[p];
    }
  const auto in_part = [&](int r, atom_t q) { return part[f.head(r)] >= 0 && part[q] == part[f.head(r)]; };
  for (int r = 0; r < rules; ++r)
    for (const atom_t* b = f.body_begin(r); b != f.body_end(r); ++b)
      if (in_part(r, *b)) {
        sigma[r] = ++cnf.vars;
        break;
      }
  // Bodies and Horn clauses.
  std::vector<char> fact(n, 0);
  for (int r = 0; r < rules; ++r) {
    const atom_t h = f.head(r);
    if (f.body_size(r) == 0) {
      cnf.lit(v(h));
      cnf.end();
      fact[h] = 1;
      continue;
    }
    // These clauses make beta[r] equal to the conjunction of the body, and beta[r] then forces the
    // head.
    for (const atom_t* b = f.body_begin(r); b != f.body_end(r); ++b) {
      cnf.lit(-beta[r]);
      cnf.lit(v(*b));
      cnf.end();
    }
    cnf.lit(beta[r]);
    for (const atom_t* b = f.body_begin(r); b != f.body_end(r); ++b) cnf.lit(-v(*b));
    cnf.end();
    cnf.lit(-beta[r]);
    cnf.lit(v(h));
    cnf.end();
  }
  // Support: a derived atom has a rule that derives it, its body ranked
  // below it inside its cyclic part.
  std::vector<std::vector<int>> by_head(n);
  for (int r = 0; r < rules; ++r) by_head[f.head(r)].push_back(r);
  for (int p = 0; p < n; ++p) {
    // Assumptions need no support, being chosen freely, and facts are already forced true. An atom
    // that heads no rule gets a unit clause making it false.
    if (f.is_assumption(p) || fact[p]) continue;
    cnf.lit(-v(p));
    // Without sigma, the rules p from q and q from p could support each other in a model with
    // nothing beneath them. Their sigmas would need rank(q) < rank(p) and rank(p) < rank(q) at
    // once.
    for (int r : by_head[p]) cnf.lit(sigma[r] ? sigma[r] : beta[r]);
    cnf.end();
  }
  const auto clause = [&cnf](std::initializer_list<int> lits) {
    for (int l : lits) cnf.lit(l);
    cnf.end();
  };
  for (int r = 0; r < rules; ++r) {
    if (!sigma[r]) continue;
    const atom_t h = f.head(r);
    const int w = width[h];
    clause({-sigma[r], beta[r]});
    for (const atom_t* b = f.body_begin(r); b != f.body_end(r); ++b) {
      if (!in_part(r, *b)) continue;
      if (w == 0) {
        clause({-sigma[r]});
        continue;
      }
      // rank(q) < rank(h): t_j, the first bit where they differ is j with
      // q's 0 and h's 1; e_j, they agree on bits 0..j.
      const auto qb = [&](int j) { return rank_base[*b] + 1 + j; };
      const auto hb = [&](int j) { return rank_base[h] + 1 + j; };
      // With w = 2 and cnf.vars = 10, t_0 and t_1 are 11 and 12, e_0 is 13, and cnf.vars ends at
      // 13. The last bit needs no e, hence 2 * w - 1.
      const int t = cnf.vars, e = cnf.vars + w;
      cnf.vars += 2 * w - 1;
      cnf.lit(-sigma[r]);
      for (int j = 0; j < w; ++j) cnf.lit(t + 1 + j);
      cnf.end();
      for (int j = 0; j < w; ++j) {
        clause({-(t + 1 + j), -qb(j)});
        clause({-(t + 1 + j), hb(j)});
        // e + j is e_(j-1): bit j may decide only when all higher bits agree.
        if (j > 0) clause({-(t + 1 + j), e + j});
      }
      for (int j = 0; j + 1 < w; ++j) {
        clause({-(e + 1 + j), -qb(j), hb(j)});
        clause({-(e + 1 + j), qb(j), -hb(j)});
        if (j > 0) clause({-(e + 1 + j), e + j});
      }
    }
  }
}

std::vector<char> theory(const ABAF& f, const extension_t& e) {
  std::vector<char> in(f.atom_cnt(), 0), th;
  for (atom_t a : e) in[a] = 1;
  AbaDerivation(f).derive(in, th);
  return th;
}

bool attacked(const ABAF& f, const std::vector<char>& th, atom_t a) {
  return f.contrary(a) >= 0 && th[f.contrary(a)];
}

}  // namespace

Cnf aba_base_cnf(const ABAF& f, Base base) {
  const int n = f.atom_cnt();
  const bool two = base != Base::STABLE;
  std::vector<int> part, size;
  cyclic_parts(f, part, size);
  Cnf cnf;
  // Both atom blocks are reserved before add_copy runs, since it takes its new variables from
  // cnf.vars upward.
  cnf.vars = two ? 2 * n : n;
  add_copy(cnf, f, 1, part, size);
  const std::vector<atom_t> as = f.assumptions();
  if (two) {
    // U: the assumptions whose contrary S does not derive.
    for (atom_t a : as) {
      const atom_t c = f.contrary(a);
      if (c < 0) {
        cnf.lit(n + a + 1);
        cnf.end();
        continue;
      }
      // The two clauses say that a is in U exactly when S does not derive its contrary c.
      cnf.lit(n + a + 1);
      cnf.lit(c + 1);
      cnf.end();
      cnf.lit(-(n + a + 1));
      cnf.lit(-(c + 1));
      cnf.end();
    }
    add_copy(cnf, f, n + 1, part, size);
  }
  for (atom_t a : as)
    if (f.contrary(a) >= 0) {
      // S is conflict-free: it may not hold an assumption whose contrary it derives.
      cnf.lit(-(a + 1));
      cnf.lit(-(f.contrary(a) + 1));
      cnf.end();
    }
  if (two)
    for (atom_t a : as)
      if (f.contrary(a) >= 0) {
        // S defends itself: U, all that S leaves unattacked, may not derive the contrary of a
        // member.
        cnf.lit(-(a + 1));
        cnf.lit(-(n + f.contrary(a) + 1));
        cnf.end();
      }
  if (base == Base::COMPLETE || base == Base::STABLE)
    // Complete: what U cannot attack is in S; stable: what S does not
    // attack is in S.
    for (atom_t a : as) {
      // Without a contrary the clause is just a + 1, so an assumption that nothing can attack is
      // forced in.
      cnf.lit(a + 1);
      if (f.contrary(a) >= 0) cnf.lit(base == Base::COMPLETE ? n + f.contrary(a) + 1 : f.contrary(a) + 1);
      cnf.end();
    }
  return cnf;
}

void aba_add_strict_superset(Cnf& cnf, const ABAF& f, const extension_t& e) {
  // `e` must be sorted for the binary search. If it already holds every assumption, the last
  // clause is empty and the formula unsatisfiable, as no strict superset exists.
  for (atom_t a : e) add_contains(cnf, a);
  for (atom_t a : f.assumptions())
    if (!std::binary_search(e.begin(), e.end(), a)) cnf.lit(a + 1);
  cnf.end();
}

void aba_add_not_subset_of_any(Cnf& cnf, const ABAF& f, const std::vector<extension_t>& es) {
  const std::vector<atom_t> as = f.assumptions();
  for (const extension_t& e : es) {
    for (atom_t a : as)
      if (!std::binary_search(e.begin(), e.end(), a)) cnf.lit(a + 1);
    cnf.end();
  }
}

void aba_add_differs_from_each(Cnf& cnf, const ABAF& f, const std::vector<extension_t>& es) {
  const std::vector<atom_t> as = f.assumptions();
  for (const extension_t& e : es) {
    // At least one assumption must change sides: with assumptions 0 and 2 and e = {0}, the clause
    // is -1 3.
    for (atom_t a : as) cnf.lit(std::binary_search(e.begin(), e.end(), a) ? -(a + 1) : a + 1);
    cnf.end();
  }
}

void aba_add_attacked_by_each(Cnf& cnf, const ABAF& f, const std::vector<extension_t>& es) {
  const std::vector<atom_t> as = f.assumptions();
  for (const extension_t& e : es) {
    const std::vector<char> th = theory(f, e);
    // A set that attacks no assumption yields the empty clause, so no model remains.
    for (atom_t a : as)
      if (attacked(f, th, a)) cnf.lit(a + 1);
    cnf.end();
  }
}

std::string aba_violation(const ABAF& f, Base base, const extension_t& e) {
  const std::vector<char> th = theory(f, e);
  std::vector<char> in(f.atom_cnt(), 0);
  for (atom_t a : e) {
    if (!f.is_assumption(a)) return std::to_string(a + 1) + " is no assumption";
    in[a] = 1;
  }
  const std::vector<atom_t> as = f.assumptions();
  for (atom_t a : e)
    if (attacked(f, th, a)) return "it attacks " + std::to_string(a + 1);
  if (base == Base::STABLE) {
    for (atom_t a : as)
      if (!in[a] && !attacked(f, th, a)) return std::to_string(a + 1) + " is neither in nor attacked";
    return "";
  }
  // Any attacker of `e` that `e` does not counter lies within u, so testing against Th(u) covers
  // all of them at once.
  extension_t u;
  for (atom_t a : as)
    if (!attacked(f, th, a)) u.push_back(a);
  const std::vector<char> th_u = theory(f, u);
  for (atom_t a : as) {
    const bool defended = !attacked(f, th_u, a);
    if (in[a] && !defended) return "nothing defends " + std::to_string(a + 1);
    if (base == Base::COMPLETE && !in[a] && defended) return std::to_string(a + 1) + " is defended but left out";
  }
  return "";
}

bool aba_derives(const ABAF& f, const extension_t& e, atom_t p) { return theory(f, e)[p] != 0; }

}  // namespace tarvind
