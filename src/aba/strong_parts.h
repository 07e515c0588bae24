// Strongly connected parts of a directed graph, by Tarjan's algorithm kept
// iterative so that deep rule chains use no call stack. Shared by the ABA
// encoding (ranks of looped atoms) and the certifier's exact ABA encoding.
#pragma once

#include <algorithm>
#include <vector>

namespace tarvind {

// Nodes 0 .. n-1, the edges of v out[off[v] .. off[v+1]); only nodes with
// keep(v) are visited, and the edges must stay among them. part[v] numbers
// v's part (-1 for nodes not kept); returns the count of parts.
template <class Keep>
int strong_parts(int n, const std::vector<int>& off, const std::vector<int>& out, Keep keep, std::vector<int>& part) {
  std::vector<int> index(n, -1), low(n, 0), next(n, 0), stack, calls;
  part.assign(n, -1);
  int counter = 0, parts = 0;
  for (int s = 0; s < n; ++s) {
    if (index[s] >= 0 || !keep(s)) continue;
    calls.push_back(s);
    while (!calls.empty()) {
      const int v = calls.back();
      if (index[v] < 0) {
        index[v] = low[v] = counter++;
        stack.push_back(v);
      }
      bool descended = false;
      while (next[v] < off[v + 1] - off[v]) {
        const int w = out[off[v] + next[v]++];
        if (index[w] < 0) {
          calls.push_back(w);
          descended = true;
          break;
        }
        if (part[w] < 0) low[v] = std::min(low[v], index[w]);
      }
      if (descended) continue;
      calls.pop_back();
      if (!calls.empty()) low[calls.back()] = std::min(low[calls.back()], low[v]);
      if (low[v] != index[v]) continue;
      int w;
      do {
        w = stack.back();
        stack.pop_back();
        part[w] = parts;
      } while (w != v);
      ++parts;
    }
  }
  return parts;
}

}  // namespace tarvind
