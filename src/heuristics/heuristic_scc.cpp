#include "heuristics/heuristic_scc.h"

#include <algorithm>
#include <memory>
#include <utility>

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
// Exchanges a climb makes one at a time among records outside the runs
// before it takes to the trees: below this, plain exchanges cost less than
// building runs, and a climb's extra cost stays bounded.
constexpr int LOOSE_STEPS = 16;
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
// quadratic. Here the records a climb has passed are cut into vertical runs
// (each record's only parent is the next in its run, except at the run's
// top), every run kept as two splay trees in bottom-to-top order: one of its
// records, one of slots holding their ranks. A climb is then one slot taken
// out, a search for the first rank >= v above it (subtree maxima) and the
// slot put back there: the ranks in between shift one place down and v lands
// where the climb stops. A climb running off the top of its run into the
// parent's run joins the two, the parent's run cut below the parent, as a
// link-cut tree's access does, so climbs along the same path keep crossing
// few runs. Records with several parents stay outside the runs, and the
// cascade goes on from them one exchange at a time, as before.
//
// Most records never take part in a climb, and most climbs stop before
// their first exchange, so a record outside every run keeps its rank in its
// own id, where the cascade reads it as cheaply as one exchange at a time
// did. A record joins a run only when a climb moves a rank past it, and a
// run cut down to one record leaves the trees again.
class Ranking {
 public:
  // Nodes 0..k-1 are records, k..2k-1 slots; a run of m records holds m
  // slots and uses one run id, so k of each always suffice. The arrays are
  // left uninitialized: an entry is written when a record first enters a
  // run, and most never do.
  explicit Ranking(std::vector<SCC>& records)
      : recs(records),
        k(static_cast<int>(records.size())),
        node(new Node[2 * static_cast<size_t>(k)]),
        rroot(new int[k]),
        vroot(new int[k]),
        top(new int[k]),
        run_of(new int[k]) {}

  void attacks(int x, int y) {
    const int vx = rank(x), vy = rank(y);
    if (vx >= vy) return;
    if (recs[y].add_parent(&recs[x]) && recs[y].parents.size() == 2) cut(y);
    set_rank(x, vy);
    set_rank(y, vx);
    cascade(x);
  }

  // Every record's rank into its id; the trees are read before any id of
  // theirs is written.
  void finish() {
    std::vector<std::pair<int, int>> inside;
    for (int r = 0; r < k; ++r)
      if (in_run(r)) inside.emplace_back(r, rank_at(locate(r)));
    for (const auto& [r, v] : inside) recs[r].id = v;
  }

 private:
  struct Place {
    int run, pos;
  };
  struct Node {
    int left, right, up, size;
    int val;   // a slot's rank
    int best;  // greatest rank in the subtree
  };

  // A record's id is its rank while it is outside every run, 0 inside one.
  std::vector<SCC>& recs;
  const int k;
  std::unique_ptr<Node[]> node;  // splay forest over records and slots
  // Per run: its record tree, its slot tree, its top record.
  std::unique_ptr<int[]> rroot, vroot, top;
  std::unique_ptr<int[]> run_of;  // run of a record tree, read at the tree's root
  int fresh_runs = 0, fresh_slots = 0;  // ids handed out so far
  std::vector<int> free_runs, free_slots;  // ids handed back

  std::vector<std::pair<int, size_t>> frames;  // cascade: record, next parent

  // An id handed back before, else the next fresh one.
  int new_run() {
    if (free_runs.empty()) return fresh_runs++;
    const int r = free_runs.back();
    free_runs.pop_back();
    return r;
  }
  int new_slot() {
    if (free_slots.empty()) return k + fresh_slots++;
    const int s = free_slots.back();
    free_slots.pop_back();
    return s;
  }

  int parent_count(int r) const { return static_cast<int>(recs[r].parents.size()); }
  int index_of(const SCC* p) const { return static_cast<int>(p - recs.data()); }
  int size_of(int x) const { return x >= 0 ? node[x].size : 0; }
  bool in_run(int r) const { return recs[r].id == 0; }
  int rank(int r) { return in_run(r) ? rank_at(locate(r)) : recs[r].id; }

  void pull(int x) {
    Node& n = node[x];
    n.size = 1;
    n.best = n.val;
    for (const int c : {n.left, n.right})
      if (c >= 0) {
        n.size += node[c].size;
        n.best = std::max(n.best, node[c].best);
      }
  }

  void rotate(int x) {
    const int y = node[x].up, z = node[y].up;
    if (node[y].left == x) {
      node[y].left = node[x].right;
      if (node[x].right >= 0) node[node[x].right].up = y;
      node[x].right = y;
    } else {
      node[y].right = node[x].left;
      if (node[x].left >= 0) node[node[x].left].up = y;
      node[x].left = y;
    }
    node[y].up = x;
    node[x].up = z;
    if (z >= 0) (node[z].left == y ? node[z].left : node[z].right) = x;
    pull(y);
    pull(x);
  }

  void splay(int x) {
    while (node[x].up >= 0) {
      const int y = node[x].up, z = node[y].up;
      if (z >= 0) rotate((node[z].left == y) == (node[y].left == x) ? y : x);
      rotate(x);
    }
  }

  // The node at position i of the tree under root, splayed to the root.
  int kth(int root, int i) {
    int x = root;
    for (;;) {
      const int l = size_of(node[x].left);
      if (i < l) {
        x = node[x].left;
      } else if (i == l) {
        break;
      } else {
        i -= l + 1;
        x = node[x].right;
      }
    }
    splay(x);
    return x;
  }

  int join(int a, int b) {
    if (a < 0) return b;
    if (b < 0) return a;
    int m = a;
    while (node[m].right >= 0) m = node[m].right;
    splay(m);
    node[m].right = b;
    node[b].up = m;
    pull(m);
    return m;
  }

  // The first i nodes and the rest.
  std::pair<int, int> split(int root, int i) {
    if (root < 0 || i == 0) return {-1, root};
    if (i == node[root].size) return {root, -1};
    const int x = kth(root, i);
    const int a = node[x].left;
    node[a].up = -1;
    node[x].left = -1;
    pull(x);
    return {a, x};
  }

  // A record's run and position from the bottom of the run; r is in one.
  Place locate(int r) {
    int root = r;
    while (node[root].up >= 0) root = node[root].up;
    const int run = run_of[root];
    splay(r);
    run_of[r] = run;
    rroot[run] = r;
    return {run, size_of(node[r].left)};
  }

  int slot_at(Place p) { return vroot[p.run] = kth(vroot[p.run], p.pos); }
  int rank_at(Place p) { return node[slot_at(p)].val; }

  void set_rank(int r, int v) {
    if (!in_run(r)) {
      recs[r].id = v;
      return;
    }
    const int s = slot_at(locate(r));
    node[s].val = v;
    pull(s);
  }

  // r, outside every run, becomes a run of its own.
  void enter(int r) {
    const int run = new_run();
    const int s = new_slot();
    node[r] = Node{-1, -1, -1, 1, 0, 0};
    node[s] = Node{-1, -1, -1, 1, recs[r].id, recs[r].id};
    recs[r].id = 0;
    rroot[run] = r;
    vroot[run] = s;
    top[run] = r;
    run_of[r] = run;
  }

  // Records under rt with their slots under vt become run `run` topped by
  // t, or leave the trees when rt is one record alone.
  void settle(int run, int rt, int vt, int t) {
    if (node[rt].size == 1) {
      recs[rt].id = node[vt].val;
      free_slots.push_back(vt);
      free_runs.push_back(run);
      return;
    }
    rroot[run] = rt;
    vroot[run] = vt;
    top[run] = t;
    run_of[rt] = run;
  }

  // The greatest-position record of the tree under rt, splayed to its root.
  int last(int rt) {
    while (node[rt].right >= 0) rt = node[rt].right;
    splay(rt);
    return rt;
  }

  int take(int run, int i) {
    const int s = slot_at({run, i});
    const int l = node[s].left, r = node[s].right;
    if (l >= 0) node[l].up = -1;
    if (r >= 0) node[r].up = -1;
    node[s].left = node[s].right = -1;
    pull(s);
    vroot[run] = join(l, r);
    return s;
  }

  void put(int run, int i, int s) {
    const auto [a, b] = split(vroot[run], i);
    node[s].left = a;
    node[s].right = b;
    if (a >= 0) node[a].up = s;
    if (b >= 0) node[b].up = s;
    pull(s);
    vroot[run] = s;
  }

  // Position of the first rank >= v at or after `from`, or -1.
  int first_at_least(int run, int from, int v) {
    const auto [a, b] = split(vroot[run], from);
    int found = -1, root = b;
    if (b >= 0 && node[b].best >= v) {
      int x = b;
      for (;;) {
        const int l = node[x].left;
        if (l >= 0 && node[l].best >= v)
          x = l;
        else if (node[x].val >= v)
          break;
        else
          x = node[x].right;
      }
      splay(x);
      root = x;
      found = from + size_of(node[x].left);
    }
    vroot[run] = join(a, root);
    return found;
  }

  // y got its second parent, so it leaves its run: the records below it
  // and above it stay runs of their own.
  void cut(int y) {
    if (!in_run(y)) return;
    const Place py = locate(y);
    const int run = py.run, s = slot_at(py);
    const int rl = node[y].left, rr = node[y].right;
    const int vl = node[s].left, vr = node[s].right;
    for (const int c : {rl, rr, vl, vr})
      if (c >= 0) node[c].up = -1;
    recs[y].id = node[s].val;
    free_slots.push_back(s);
    if (rr >= 0)
      settle(run, rr, vr, top[run]);
    else
      free_runs.push_back(run);
    if (rl >= 0) {
      const int t = last(rl);
      settle(new_run(), t, vl, t);
    }
  }

  // r, with one parent, has just received a rank v: climb with it. In the
  // trees the slot holding v is taken out, so the ranks above r sit one
  // place lower in the slot tree, each beside the record it moves to; v goes
  // back where the climb stops. Returns the record with several parents the
  // climb hands v to, if it reaches one.
  int climb(int r) {
    const int v = rank(r);
    // Short climbs, the common case, leave no trace in the trees.
    for (int step = 0; step < LOOSE_STEPS && !in_run(r); ++step) {
      const int p = index_of(recs[r].parents[0]);
      if (in_run(p)) break;
      if (recs[p].id >= v) return -1;
      recs[r].id = recs[p].id;
      recs[p].id = v;
      if (parent_count(p) != 1) return parent_count(p) >= 2 ? p : -1;
      r = p;
    }
    const int p = index_of(recs[r].parents[0]), vp = rank(p);
    if (vp >= v) return -1;
    if (parent_count(p) >= 2) {
      set_rank(r, vp);
      recs[p].id = v;
      return p;
    }
    if (!in_run(r)) enter(r);
    Place at = locate(r);
    const int s = take(at.run, at.pos);
    for (;;) {
      const int m = first_at_least(at.run, at.pos, v);
      if (m >= 0) {
        put(at.run, m, s);
        return -1;
      }
      const int t = top[at.run];
      const int q = parent_count(t) == 1 ? index_of(recs[t].parents[0]) : -1;
      if (q < 0 || parent_count(q) >= 2) {
        // The climb ends at t, or exchanges once more with q outside the runs.
        const int vq = q >= 0 ? recs[q].id : v;
        if (vq < v) {
          node[s].val = vq;
          recs[q].id = v;
        }
        put(at.run, size_of(vroot[at.run]), s);
        return vq < v ? q : -1;
      }
      at.run = splice(at.run, q);
    }
  }

  // The top of run `low` has the single parent q, in another run or in
  // none: q's run is cut below q and continues into `low` from then on, so
  // climbs that keep coming this way cross no boundary here again. Returns
  // the joined run; positions in `low` stay as they were.
  int splice(int low, int q) {
    if (!in_run(q)) enter(q);
    const Place pq = locate(q);
    const int high = pq.run;
    if (pq.pos > 0) {
      const int rest = new_run();
      const auto [ra, rb] = split(rroot[high], pq.pos);
      const auto [va, vb] = split(vroot[high], pq.pos);
      rroot[high] = rb;
      vroot[high] = vb;
      const int t = last(ra);
      settle(rest, t, va, t);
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
    if (recs[x].parents.empty()) return;  // the common case: no cascade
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
      const int vp = rank(p), vc = recs[c].id;
      if (vp >= vc) continue;
      set_rank(p, vc);
      recs[c].id = vp;
      descend(p);
    }
  }
};

}  // namespace

namespace {

// Every argument i < n - 1 attacks i + 1 first and then only arguments of
// larger ids, in ascending order, without repeats; the last attacks
// nothing. On such a framework (chains, chains with forward chords) the
// exchanges end in ranks descending along the ids (heuristics/README.md),
// which costs the cascade one exchange per chord passed and climb.
bool forward_chain(const AttackRelation& ar) {
  const int n = ar.arg_cnt;
  for (int a = 0; a < n; ++a) {
    const ArgList t = ar.attacked_set(a);
    if (a == n - 1) return t.size() == 0;
    if (t.size() == 0 || t[0] != a + 1) return false;
    for (int i = 1; i < t.size(); ++i)
      if (t[i] <= t[i - 1]) return false;
  }
  return true;
}

}  // namespace

SCCHeuristic::SCCHeuristic(const AttackRelation& ar) : Heuristic(false, false) {
  const int n = ar.arg_cnt;
  if (n > 0 && forward_chain(ar)) {
    order.reserve(n);
    for (int i = 0; i < n; ++i) order.emplace_back(i, static_cast<rational_t>(n - i));
    return;
  }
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

  Ranking ranking(sccs);
  for (int a = 0; a < n; ++a)
    for (const arg_t b : ar.attacked_set(a)) ranking.attacks(s[a], s[b]);
  ranking.finish();

  order.reserve(n);
  for (int i = 0; i < n; ++i) order.emplace_back(i, static_cast<rational_t>(sccs[s[i]].id));
}

}  // namespace tarvind
