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

namespace {

// The exchange rule: when a attacks b and a holds the smaller rank, a is
// recorded as b's parent, the two exchange ranks, and a cascade runs,
// depth-first over the recorded parents from a: each parent holding a
// smaller rank than the record it is reached from exchanges with it and is
// descended into.
//
// Through a record with exactly one parent the cascade is a plain climb: the
// rank v it received moves up while the next parent holds less than v, each
// record on the way taking its parent's rank. On a chain numbered along its
// attacks every climb runs the whole chain, so doing it swap by swap is
// quadratic. Here the records with one parent are cut into vertical runs
// (each record's only parent is the next in its run, except at the run's
// top), every run kept as two splay trees in bottom-to-top order: one of its
// records, one of slots holding their ranks. A climb is then one slot taken
// out, a search for the first rank >= v above it (subtree maxima) and the
// slot put back there: the ranks in between shift one place down and v lands
// where the climb stops. A climb running off the top of its run into the
// parent's run joins the two, the parent's run cut below the parent, as a
// link-cut tree's access does, so climbs along the same path keep crossing
// few runs. Records with several parents are run tops, and the cascade goes
// on from them one exchange at a time, as before.
class Ranking {
 public:
  Ranking(std::vector<SCC>& records, const std::vector<int>& ranks)
      : recs(records),
        k(static_cast<int>(records.size())),
        left(2 * k, -1),
        right(2 * k, -1),
        up(2 * k, -1),
        size(2 * k, 1),
        val(2 * k, 0),
        best(2 * k, 0),
        rroot(k),
        vroot(k),
        top(k),
        run_of(k) {
    free_runs.reserve(k);
    // Nodes 0..k-1 are records, k..2k-1 their slots; every record starts as
    // a run of its own.
    for (int r = 0; r < k; ++r) {
      val[k + r] = best[k + r] = ranks[r];
      rroot[r] = r;
      vroot[r] = k + r;
      top[r] = r;
      run_of[r] = r;
    }
  }

  void attacks(int x, int y) {
    const Place px = locate(x), py = locate(y);
    const int vx = rank_at(px), vy = rank_at(py);
    if (vx >= vy) return;
    if (recs[y].add_parent(&recs[x])) {
      if (recs[y].parents.size() == 1)
        link(y, x);
      else if (recs[y].parents.size() == 2)
        cut(y);
    }
    exchange(x, y);
    cascade(x);
  }

  int rank(int r) { return rank_at(locate(r)); }

 private:
  struct Place {
    int run, pos;
  };

  std::vector<SCC>& recs;
  const int k;
  // Splay forest over records and slots.
  std::vector<int> left, right, up, size;
  std::vector<int> val;   // a slot's rank
  std::vector<int> best;  // greatest rank in the subtree
  // Per run: its record tree, its slot tree, its top record.
  std::vector<int> rroot, vroot, top;
  std::vector<int> run_of;  // run of a record tree, read at the tree's root
  // Ids of runs joined into others. Runs partition the records, so k ids
  // always suffice.
  std::vector<int> free_runs;
  std::vector<std::pair<int, size_t>> frames;  // cascade: record, next parent

  int new_run() {
    const int r = free_runs.back();
    free_runs.pop_back();
    return r;
  }

  int parent_count(int r) const { return static_cast<int>(recs[r].parents.size()); }
  int index_of(const SCC* p) const { return static_cast<int>(p - recs.data()); }

  void pull(int x) {
    size[x] = 1;
    best[x] = val[x];
    for (const int c : {left[x], right[x]})
      if (c >= 0) {
        size[x] += size[c];
        best[x] = std::max(best[x], best[c]);
      }
  }

  void rotate(int x) {
    const int y = up[x], z = up[y];
    if (left[y] == x) {
      left[y] = right[x];
      if (right[x] >= 0) up[right[x]] = y;
      right[x] = y;
    } else {
      right[y] = left[x];
      if (left[x] >= 0) up[left[x]] = y;
      left[x] = y;
    }
    up[y] = x;
    up[x] = z;
    if (z >= 0) (left[z] == y ? left[z] : right[z]) = x;
    pull(y);
    pull(x);
  }

  void splay(int x) {
    while (up[x] >= 0) {
      const int y = up[x], z = up[y];
      if (z >= 0) rotate((left[z] == y) == (left[y] == x) ? y : x);
      rotate(x);
    }
  }

  // The node at position i of the tree under root, splayed to the root.
  int kth(int root, int i) {
    int x = root;
    for (;;) {
      const int l = left[x] >= 0 ? size[left[x]] : 0;
      if (i < l) {
        x = left[x];
      } else if (i == l) {
        break;
      } else {
        i -= l + 1;
        x = right[x];
      }
    }
    splay(x);
    return x;
  }

  int join(int a, int b) {
    if (a < 0) return b;
    if (b < 0) return a;
    int m = a;
    while (right[m] >= 0) m = right[m];
    splay(m);
    right[m] = b;
    up[b] = m;
    pull(m);
    return m;
  }

  // The first i nodes and the rest.
  std::pair<int, int> split(int root, int i) {
    if (root < 0 || i == 0) return {-1, root};
    if (i == size[root]) return {root, -1};
    const int x = kth(root, i);
    const int a = left[x];
    up[a] = -1;
    left[x] = -1;
    pull(x);
    return {a, x};
  }

  // A record's run and position from the bottom of the run.
  Place locate(int r) {
    int root = r;
    while (up[root] >= 0) root = up[root];
    const int run = run_of[root];
    splay(r);
    run_of[r] = run;
    rroot[run] = r;
    return {run, left[r] >= 0 ? size[left[r]] : 0};
  }

  int slot_at(Place p) { return vroot[p.run] = kth(vroot[p.run], p.pos); }
  int rank_at(Place p) { return val[slot_at(p)]; }

  void set_rank(Place p, int v) {
    const int s = slot_at(p);
    val[s] = v;
    pull(s);
  }

  void exchange(int a, int b) {
    const Place pa = locate(a), pb = locate(b);
    const int va = rank_at(pa), vb = rank_at(pb);
    set_rank(pa, vb);
    set_rank(pb, va);
  }

  int take(int run, int i) {
    const int s = slot_at({run, i});
    const int l = left[s], r = right[s];
    if (l >= 0) up[l] = -1;
    if (r >= 0) up[r] = -1;
    left[s] = right[s] = -1;
    pull(s);
    vroot[run] = join(l, r);
    return s;
  }

  void put(int run, int i, int s) {
    const auto [a, b] = split(vroot[run], i);
    left[s] = a;
    right[s] = b;
    if (a >= 0) up[a] = s;
    if (b >= 0) up[b] = s;
    pull(s);
    vroot[run] = s;
  }

  // Position of the first rank >= v at or after `from`, or -1.
  int first_at_least(int run, int from, int v) {
    const auto [a, b] = split(vroot[run], from);
    int found = -1, root = b;
    if (b >= 0 && best[b] >= v) {
      int x = b;
      for (;;) {
        if (left[x] >= 0 && best[left[x]] >= v)
          x = left[x];
        else if (val[x] >= v)
          break;
        else
          x = right[x];
      }
      splay(x);
      root = x;
      found = from + (left[x] >= 0 ? size[left[x]] : 0);
    }
    vroot[run] = join(a, root);
    return found;
  }

  // y got its first parent x: y tops its run, which continues into x's run
  // when x is the bottom of it.
  void link(int y, int x) {
    const Place px = locate(x);
    if (px.pos != 0) return;
    const int ry = locate(y).run, rx = px.run;
    rroot[rx] = join(rroot[ry], rroot[rx]);
    run_of[rroot[rx]] = rx;
    vroot[rx] = join(vroot[ry], vroot[rx]);
    free_runs.push_back(ry);
  }

  // y got its second parent: the climb stops at y from now on.
  void cut(int y) {
    const Place py = locate(y);
    if (top[py.run] == y) return;
    const int low = new_run(), high = py.run;
    const auto [ra, rb] = split(rroot[high], py.pos + 1);
    const auto [va, vb] = split(vroot[high], py.pos + 1);
    rroot[low] = ra;
    vroot[low] = va;
    top[low] = y;
    run_of[ra] = low;
    rroot[high] = rb;
    vroot[high] = vb;
    run_of[rb] = high;
  }

  // r, with one parent, has just received a rank v: climb with it. The
  // slot holding v is taken out, so the ranks above r sit one place lower in
  // the slot tree, each beside the record it moves to; v goes back where the
  // climb stops. Returns the record the climb ends at when that one has
  // several parents.
  int climb(int r) {
    Place at = locate(r);
    const int s = take(at.run, at.pos);
    const int v = val[s];
    for (;;) {
      const int m = first_at_least(at.run, at.pos, v);
      if (m >= 0) {
        put(at.run, m, s);
        return -1;
      }
      const int t = top[at.run];
      if (parent_count(t) != 1) {
        put(at.run, vroot[at.run] >= 0 ? size[vroot[at.run]] : 0, s);
        return parent_count(t) >= 2 ? t : -1;
      }
      at.run = splice(at.run, index_of(recs[t].parents[0]));
    }
  }

  // The top of run `low` has the single parent q, in another run: q's run
  // is cut below q and continues into `low` from then on, so climbs that
  // keep coming this way cross no boundary here again. Returns the joined
  // run; positions in `low` stay as they were.
  int splice(int low, int q) {
    const Place pq = locate(q);
    const int high = pq.run;
    if (pq.pos > 0) {
      const int rest = new_run();
      const auto [ra, rb] = split(rroot[high], pq.pos);
      const auto [va, vb] = split(vroot[high], pq.pos);
      int t = ra;
      while (right[t] >= 0) t = right[t];
      splay(t);
      rroot[rest] = t;
      vroot[rest] = va;
      top[rest] = t;
      run_of[t] = rest;
      rroot[high] = rb;
      vroot[high] = vb;
    }
    rroot[high] = join(rroot[low], rroot[high]);
    run_of[rroot[high]] = high;
    vroot[high] = join(vroot[low], vroot[high]);
    free_runs.push_back(low);
    return high;
  }

  void descend(int r) {
    if (parent_count(r) == 1) r = climb(r);
    if (r >= 0 && parent_count(r) >= 2) frames.emplace_back(r, 0);
  }

  void cascade(int x) {
    frames.clear();
    descend(x);
    while (!frames.empty()) {
      const int c = frames.back().first;
      const size_t i = frames.back().second;
      if (i == recs[c].parents.size()) {
        frames.pop_back();
        continue;
      }
      ++frames.back().second;
      // p is one of c's parents already: recording it again would change
      // nothing.
      const int p = index_of(recs[c].parents[i]);
      const Place pp = locate(p), pc = locate(c);
      const int vp = rank_at(pp), vc = rank_at(pc);
      if (vp >= vc) continue;
      set_rank(pp, vc);
      set_rank(pc, vp);
      descend(p);
    }
  }
};

}  // namespace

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
  std::vector<int> first_rank(k, 0);
  int counter = 0;
  for (int i = 0; i < n; ++i)
    if (first_rank[s[i]] == 0) first_rank[s[i]] = ++counter;

  Ranking ranking(sccs, first_rank);
  for (int a = 0; a < n; ++a)
    for (const arg_t b : ar.attacked_set(a)) ranking.attacks(s[a], s[b]);
  for (int c = 0; c < k; ++c) sccs[c].id = ranking.rank(c);

  order.reserve(n);
  for (int i = 0; i < n; ++i) order.emplace_back(i, static_cast<rational_t>(sccs[s[i]].id));
}

}  // namespace tarvind
