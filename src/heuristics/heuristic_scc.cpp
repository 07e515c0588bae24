#include "heuristics/heuristic_scc.h"

#include <algorithm>

namespace tarvind {

// ---------------------------------------------------------------- Tarjan

TarjansAlgorithm::TarjansAlgorithm(const AttackRelation& relation)
    : n(relation.arg_cnt),
      ar(relation),
      visited(n, false),
      on_stack(n, false),
      indices(n, 0),
      lowlink(n, 0),
      sccs(n, 0) {}

std::vector<int> TarjansAlgorithm::exec() {
  for (node_t v = 0; v < n; ++v)
    if (!visited[v]) visit(v);
  return sccs;
}

// The recursive search unrolled: `calls` holds the path of the depth-first
// search, each entry with the position of the next successor to look at, so
// nodes are discovered, lowlinks updated and components completed in exactly
// the order of the recursive form.
void TarjansAlgorithm::visit(node_t v) {
  auto discover = [this](node_t u) {
    indices[u] = lowlink[u] = index++;
    visited[u] = true;
    on_stack[u] = true;
    stack.push_back(u);
    calls.emplace_back(u, 0);
  };
  discover(v);
  while (!calls.empty()) {
    const node_t u = calls.back().first;
    const ArgList succ = ar.attacked_set(u);
    int& k = calls.back().second;
    if (k < succ.size()) {
      const node_t w = succ[k++];
      if (!visited[w])
        discover(w);  // returns here below, through the parent update
      else if (on_stack[w])
        lowlink[u] = std::min(lowlink[u], indices[w]);
      continue;
    }
    if (lowlink[u] == indices[u]) {
      node_t w;
      do {
        w = stack.back();
        stack.pop_back();
        on_stack[w] = false;
        sccs[w] = component;
      } while (w != u);
      ++component;
    }
    calls.pop_back();
    if (!calls.empty()) {
      const node_t p = calls.back().first;
      lowlink[p] = std::min(lowlink[p], lowlink[u]);
    }
  }
}

std::vector<int> compute_sccs(const AttackRelation& ar) { return TarjansAlgorithm(ar).exec(); }

// ---------------------------------------------------------------- ranks

namespace {
constexpr size_t SCAN_LIMIT = 16;  // parents lists up to this length are scanned
}

bool SCC::add_parent(SCC* p) {
  if (!parent_set) {
    if (std::find(parents.begin(), parents.end(), p) != parents.end()) return false;
    parents.push_back(p);
    if (parents.size() > SCAN_LIMIT)
      parent_set = std::make_unique<std::unordered_set<SCC*>>(parents.begin(), parents.end());
    return true;
  }
  if (!parent_set->insert(p).second) return false;
  parents.push_back(p);
  return true;
}

// The recursive cascade unrolled: each frame is a record whose parents are
// being visited and the position of the next one, so exchanges happen in the
// order of the recursive form. Recorded attacks follow the condensation,
// which has no cycles, so the cascade ends.
void SCC::attacks(SCC* b, int) {
  if (id >= b->id) return;
  b->add_parent(this);
  std::swap(id, b->id);
  if (parents.empty()) return;  // the common case: no cascade, no stack
  std::vector<std::pair<SCC*, size_t>> frames;
  frames.emplace_back(this, 0);
  while (!frames.empty()) {
    SCC* x = frames.back().first;
    size_t& k = frames.back().second;
    if (k == x->parents.size()) {
      frames.pop_back();
      continue;
    }
    // p attacks x, one level deeper. p is one of x's parents already, so
    // recording it again would change nothing.
    SCC* p = x->parents[k++];
    if (p->id >= x->id) continue;
    std::swap(p->id, x->id);
    frames.emplace_back(p, 0);
  }
}

SCCHeuristic::SCCHeuristic(const AttackRelation& ar) : Heuristic(false, false) {
  const int n = ar.arg_cnt;
  const std::vector<int> s = compute_sccs(ar);
  int k = 0;
  for (const int c : s) k = std::max(k, c + 1);

  // One record per component number; ranks 1, 2, ... in the order the
  // components first appear by argument id. Never resized: parents hold
  // addresses of the records.
  std::vector<SCC> sccs;
  sccs.reserve(k);
  for (int c = 0; c < k; ++c) sccs.emplace_back(0, c);
  int counter = 0;
  for (int i = 0; i < n; ++i)
    if (sccs[s[i]].id == 0) sccs[s[i]].id = ++counter;

  for (int a = 0; a < n; ++a) {
    SCC* x = &sccs[s[a]];
    for (const arg_t b : ar.attacked_set(a)) x->attacks(&sccs[s[b]], 0);
  }

  order.reserve(n);
  for (int i = 0; i < n; ++i) order.emplace_back(i, static_cast<rational_t>(sccs[s[i]].id));
}

}  // namespace tarvind
