#include "check/aba_semantics.h"

#include <algorithm>

namespace tarvind {

// The encoding, n atoms, base B:
//   variables: p+1 atom p in Th(S) (an assumption: in S); unless B is
//   stable, n+p+1 the same for U, the assumptions S does not attack; then
//   per copy (S's first): one per rule with a body, in rule order; for
//   each atom of a cyclic part of the rule graph (body atom to head, parts
//   of two atoms or more, or with a rule holding its head), by atom, the
//   bits of its rank, highest first; one per rule whose body meets its
//   head's part, in rule order; the comparisons' own, as they come.
//   clauses: S's derivation; unless stable, U's definition (per assumption
//   a: u_a if a has no contrary, else u_a | x_c and -u_a | -x_c) and U's
//   derivation; conflict-free (-x_a | -x_c); unless stable, defence
//   (-x_a | -u_c); complete: x_a | u_c, stable: x_a | x_c (x_a alone for
//   an assumption without contrary).
//   a derivation: per rule, a fact (h), else -b_r | v_q per body atom,
//   b_r | -v_q..., -b_r | v_h; per atom that is no assumption and no fact:
//   -v_p | s_r... over its rules (s_r the ranked variable where it has one,
//   else b_r); per ranked rule: -s_r | b_r, and per body atom q in the
//   part, rank(q) < rank(h) on w = bits of the part's size - 1 (none for
//   one atom: then just -s_r), with fresh variables l_1..l_w, e_1..e_{w-1}:
//   -s_r | l_1 .. l_w; per j: -l_j | -q_j, -l_j | h_j, -l_j | e_{j-1};
//   per j < w: -e_j | -q_j | h_j, -e_j | q_j | -h_j, -e_j | e_{j-1}.

AbaModel::AbaModel(const ABAF& f) : fw(f), assumptions(f.assumptions()) {
  // Cyclic parts: Kosaraju on the graph body atom -> head, both passes
  // with explicit stacks.
  const int n = f.atom_cnt();
  std::vector<std::vector<int>> succ(n), pred(n);
  std::vector<char> self(n, 0);
  for (int r = 0; r < f.rule_cnt(); ++r)
    for (const atom_t* b = f.body_begin(r); b != f.body_end(r); ++b) {
      succ[*b].push_back(f.head(r));
      pred[f.head(r)].push_back(*b);
      if (*b == f.head(r)) self[*b] = 1;
    }
  std::vector<int> order;
  std::vector<char> seen(n, 0);
  for (int s = 0; s < n; ++s) {
    if (seen[s]) continue;
    std::vector<std::pair<int, size_t>> st{{s, 0}};
    seen[s] = 1;
    while (!st.empty()) {
      auto& [v, i] = st.back();
      if (i < succ[v].size()) {
        const int w = succ[v][i++];
        if (!seen[w]) {
          seen[w] = 1;
          st.push_back({w, 0});
        }
      } else {
        order.push_back(v);
        st.pop_back();
      }
    }
  }
  std::vector<int> comp(n, -1);
  std::vector<int> comp_size;
  for (auto it = order.rbegin(); it != order.rend(); ++it) {
    if (comp[*it] >= 0) continue;
    const int c = static_cast<int>(comp_size.size());
    comp_size.push_back(0);
    std::vector<int> st{*it};
    comp[*it] = c;
    while (!st.empty()) {
      const int v = st.back();
      st.pop_back();
      ++comp_size[c];
      for (int w : pred[v])
        if (comp[w] < 0) comp[w] = c, st.push_back(w);
    }
  }
  loop.assign(n, -1);
  std::vector<int> renamed(comp_size.size(), -1);
  for (int p = 0; p < n; ++p) {
    const int c = comp[p];
    if (comp_size[c] < 2 && !self[p]) continue;
    if (renamed[c] < 0) {
      renamed[c] = static_cast<int>(loop_size.size());
      loop_size.push_back(comp_size[c]);
    }
    loop[p] = renamed[c];
  }
}

std::vector<char> AbaModel::theory(const extension_t& s) const {
  // Each rule counts its body atoms not yet derived.
  const int n = fw.atom_cnt();
  std::vector<char> th(n, 0);
  std::vector<int> missing(fw.rule_cnt());
  std::vector<std::vector<int>> uses(n);
  std::vector<int> queue;
  for (int r = 0; r < fw.rule_cnt(); ++r) {
    missing[r] = fw.body_size(r);
    for (const atom_t* b = fw.body_begin(r); b != fw.body_end(r); ++b) uses[*b].push_back(r);
    if (missing[r] == 0) queue.push_back(fw.head(r));
  }
  for (int a : s) queue.push_back(a);
  for (size_t i = 0; i < queue.size(); ++i) {
    const int p = queue[i];
    if (th[p]) continue;
    th[p] = 1;
    for (int r : uses[p])
      if (--missing[r] == 0) queue.push_back(fw.head(r));
  }
  return th;
}

extension_t AbaModel::unattacked(const std::vector<char>& th) const {
  extension_t u;
  for (int a : assumptions)
    if (!attacked(th, a)) u.push_back(a);
  return u;
}

std::string AbaModel::violation(Base base, const extension_t& s) const {
  const std::vector<char> th = theory(s);
  std::vector<char> in(fw.atom_cnt(), 0);
  for (int a : s) in[a] = 1;
  for (int a : s)
    if (attacked(th, a)) return "it attacks " + std::to_string(a + 1);
  for (int a : assumptions) {
    if (base == Base::STABLE && !in[a] && !attacked(th, a)) return std::to_string(a + 1) + " is neither in nor attacked";
  }
  if (base == Base::STABLE) return "";
  const std::vector<char> th_u = theory(unattacked(th));
  for (int a : assumptions) {
    const bool defended = !attacked(th_u, a);
    if (in[a] && !defended) return "nothing defends " + std::to_string(a + 1);
    if (base == Base::COMPLETE && !in[a] && defended) return std::to_string(a + 1) + " is defended but left out";
  }
  return "";
}

extension_t AbaModel::grounded() const {
  extension_t g;
  for (;;) {
    const std::vector<char> th_u = theory(unattacked(theory(g)));
    extension_t next;
    for (int a : assumptions)
      if (!attacked(th_u, a)) next.push_back(a);
    if (next == g) return g;
    g = std::move(next);
  }
}

void AbaModel::derivation(Formula& f, int first) const {
  const int n = fw.atom_cnt(), rules = fw.rule_cnt();
  std::vector<int> body(rules, 0), ranked(rules, 0), bits(n, 0), width(n, 0);
  for (int r = 0; r < rules; ++r)
    if (fw.body_size(r) > 0) body[r] = ++f.vars;
  for (int p = 0; p < n; ++p)
    if (loop[p] >= 0) {
      while ((1 << width[p]) < loop_size[loop[p]]) ++width[p];
      bits[p] = f.vars;
      f.vars += width[p];
    }
  const auto same_loop = [&](int r, int q) { return loop[q] >= 0 && loop[q] == loop[fw.head(r)]; };
  for (int r = 0; r < rules; ++r)
    if (std::any_of(fw.body_begin(r), fw.body_end(r), [&](int q) { return same_loop(r, q); })) ranked[r] = ++f.vars;
  std::vector<char> fact(n, 0);
  for (int r = 0; r < rules; ++r) {
    const int h = first + fw.head(r);
    if (!body[r]) {
      f.clause({h});
      fact[fw.head(r)] = 1;
      continue;
    }
    std::vector<int> back{body[r]};
    for (const atom_t* b = fw.body_begin(r); b != fw.body_end(r); ++b) {
      f.clause({-body[r], first + *b});
      back.push_back(-(first + *b));
    }
    f.clause(back);
    f.clause({-body[r], h});
  }
  std::vector<std::vector<int>> support(n);
  for (int r = 0; r < rules; ++r) support[fw.head(r)].push_back(ranked[r] ? ranked[r] : body[r]);
  for (int p = 0; p < n; ++p) {
    if (fw.is_assumption(p) || fact[p]) continue;
    std::vector<int> c{-(first + p)};
    c.insert(c.end(), support[p].begin(), support[p].end());
    f.clause(c);
  }
  for (int r = 0; r < rules; ++r) {
    if (!ranked[r]) continue;
    const int h = fw.head(r), w = width[h], s = ranked[r];
    f.clause({-s, body[r]});
    for (const atom_t* b = fw.body_begin(r); b != fw.body_end(r); ++b) {
      if (!same_loop(r, *b)) continue;
      if (w == 0) {
        f.clause({-s});
        continue;
      }
      // rank(q) < rank(h) in binary, highest bit first: less_j, they first
      // differ at bit j, q's 0 and h's 1; equal_j, they agree up to bit j.
      const int q = *b, less = f.vars, equal = f.vars + w;
      f.vars += 2 * w - 1;
      std::vector<int> some{-s};
      for (int j = 1; j <= w; ++j) some.push_back(less + j);
      f.clause(some);
      for (int j = 1; j <= w; ++j) {
        f.clause({-(less + j), -(bits[q] + j)});
        f.clause({-(less + j), bits[h] + j});
        if (j > 1) f.clause({-(less + j), equal + j - 1});
      }
      for (int j = 1; j < w; ++j) {
        f.clause({-(equal + j), -(bits[q] + j), bits[h] + j});
        f.clause({-(equal + j), bits[q] + j, -(bits[h] + j)});
        if (j > 1) f.clause({-(equal + j), equal + j - 1});
      }
    }
  }
}

Formula AbaModel::formula(Base base) const {
  const int n = fw.atom_cnt();
  const bool u = base != Base::STABLE;
  Formula f;
  f.vars = u ? 2 * n : n;
  derivation(f, 1);
  if (u) {
    for (int a : assumptions) {
      const int c = fw.contrary(a);
      if (c < 0) {
        f.clause({n + a + 1});
      } else {
        f.clause({n + a + 1, c + 1});
        f.clause({-(n + a + 1), -(c + 1)});
      }
    }
    derivation(f, n + 1);
  }
  for (int a : assumptions)
    if (fw.contrary(a) >= 0) f.clause({-(a + 1), -(fw.contrary(a) + 1)});
  if (u)
    for (int a : assumptions)
      if (fw.contrary(a) >= 0) f.clause({-(a + 1), -(n + fw.contrary(a) + 1)});
  if (base == Base::COMPLETE || base == Base::STABLE)
    for (int a : assumptions) {
      std::vector<int> c{a + 1};
      if (fw.contrary(a) >= 0) c.push_back((base == Base::COMPLETE ? n : 0) + fw.contrary(a) + 1);
      f.clause(c);
    }
  return f;
}

void AbaModel::strictly_above(Formula& f, const extension_t& e) const {
  for (int a : e) f.clause({a + 1});
  outside_each(f, {e});
}

void AbaModel::outside_each(Formula& f, const std::vector<extension_t>& es) const {
  for (const extension_t& e : es) {
    std::vector<int> c;
    for (int a : assumptions)
      if (!std::binary_search(e.begin(), e.end(), a)) c.push_back(a + 1);
    f.clause(c);
  }
}

void AbaModel::unlike_each(Formula& f, const std::vector<extension_t>& es) const {
  for (const extension_t& e : es) {
    std::vector<int> c;
    for (int a : assumptions) c.push_back(std::binary_search(e.begin(), e.end(), a) ? -(a + 1) : a + 1);
    f.clause(c);
  }
}

}  // namespace tarvind
