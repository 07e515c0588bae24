#include "heuristics/heuristic_exp.h"

#include <sys/resource.h>
#include <unistd.h>

#include <limits>

#include <algorithm>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>

#include <Eigen/Dense>
#include <Eigen/Sparse>

namespace tarvind {

struct DenseMatrix {
  Eigen::MatrixXf m;
};

namespace {

// Dense n x n float matrices alive at the peak of the dense construction:
// a, pot, result and the product being formed. In dynamic mode `result`
// is moved, not copied, into the heuristic after the others are gone, so
// the peak stays at four.
constexpr double DENSE_MATRICES_AT_PEAK = 4.0;

// Bytes the system reports as available: MemAvailable from /proc/meminfo,
// else the physical memory.
double system_available_bytes() {
  std::ifstream in("/proc/meminfo");
  std::string line;
  while (std::getline(in, line)) {
    std::istringstream fields(line);
    std::string key;
    double kb = 0;
    if (fields >> key >> kb && key == "MemAvailable:") return kb * 1024.0;
  }
  const long pages = sysconf(_SC_PHYS_PAGES);
  const long page_size = sysconf(_SC_PAGE_SIZE);
  if (pages > 0 && page_size > 0) return static_cast<double>(pages) * static_cast<double>(page_size);
  return 0.0;
}

// Address space this process may still map under its limit ("ulimit -v"),
// or infinity without one. The current size is the first field of statm.
double address_space_left_bytes() {
  struct rlimit limit;
  if (getrlimit(RLIMIT_AS, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY)
    return std::numeric_limits<double>::infinity();
  std::ifstream in("/proc/self/statm");
  double pages = 0;
  in >> pages;
  const double used = pages * static_cast<double>(sysconf(_SC_PAGE_SIZE));
  const double left = static_cast<double>(limit.rlim_cur) - used;
  return left > 0 ? left : 0.0;
}

// Bytes one sparse entry costs: its float value and its int row index.
constexpr double SPARSE_ENTRY_BYTES = sizeof(float) + sizeof(int);

// Upper bound on the non-zeros of p * a (both column-major): column j gets at
// most the entries of p's columns k for every a(k, j), and never more than
// the n rows. One pass over a's entries, nothing allocated.
template <typename Sparse>
double product_nonzeros_bound(const Sparse& p, const Sparse& a) {
  const double rows = static_cast<double>(p.rows());
  double total = 0;
  for (int j = 0; j < a.outerSize(); ++j) {
    double col = 0;
    for (typename Sparse::InnerIterator it(a, j); it; ++it) col += p.col(it.index()).nonZeros();
    total += col < rows ? col : rows;
  }
  return total;
}

}  // namespace

// What a guarded computation may still take: the smaller of what the system
// has free and what the process's address-space limit still allows.
double available_memory_bytes() {
  return std::min(system_available_bytes(), address_space_left_bytes());
}

DenseExponentialHeuristic::DenseExponentialHeuristic(const AAF& aaf, int window)
    : Heuristic(window != 0, false), window_size(window) {
  const Eigen::Index n = static_cast<Eigen::Index>(aaf.arg_count());
  Eigen::MatrixXf result;
  {  // a, pot and next are released here, before result is kept
    Eigen::MatrixXf a = Eigen::MatrixXf::Zero(n, n);
    for (const Attack& att : aaf.atts) a(att.active, att.passive) = -1.0f;  // repeats stay -1

    Eigen::MatrixXf pot = a;
    result = a;
    Eigen::MatrixXf next(n, n);
    int divisor = 1;
    for (int i = 2; i <= 3; ++i) {
      // Product into a second buffer, then swap: one temporary for both rounds.
      next.noalias() = pot * a;
      pot.swap(next);
      divisor *= i;
      result += pot / static_cast<float>(divisor);
    }
  }

  order.reserve(static_cast<size_t>(n));
  for (Eigen::Index j = 0; j < n; ++j) order.emplace_back(static_cast<int>(j), result.col(j).sum());

  if (window_size != 0) adjacency_matrix = std::make_unique<DenseMatrix>(DenseMatrix{std::move(result)});
}

DenseExponentialHeuristic::~DenseExponentialHeuristic() = default;

int DenseExponentialHeuristic::get(int from, const HeuristicAlgorithm& algo) {
  if (!adjacency_matrix) return Heuristic::get(from, algo);

  const labelling_t& labels = algo.get_labels();
  const Eigen::MatrixXf& m = adjacency_matrix->m;
  // Positions double as argument identifiers here; the bound keeps every
  // index inside the labelling and the matrix.
  long long size = static_cast<long long>(order.size());
  if (static_cast<long long>(labels.size()) < size) size = static_cast<long long>(labels.size());
  if (m.cols() < size) size = m.cols();
  const long long window_end = static_cast<long long>(from) + window_size;

  int max_pos = from;
  double max_val = 0.0;
  bool in_args_ready = false;
  for (long long i = from; i < size && i < window_end; ++i) {
    if (labels[i] != labels::BLANK) continue;
    if (!in_args_ready) {
      in_args.clear();
      for (long long j = 0; j < size; ++j)
        if (labels[j] == labels::IN) in_args.push_back(static_cast<int>(j));
      in_args_ready = true;
    }
    double val = 0.0;
    for (int j : in_args) val += static_cast<double>(m(j, i));
    if (val > max_val) {
      max_pos = static_cast<int>(i);
      max_val = val;
    }
  }
  std::swap(order[from], order[max_pos]);
  return order[from].first;
}

template <typename T, int Options>
ExponentialHeuristic<T, Options>::ExponentialHeuristic(const AAF& aaf)
    : ExponentialHeuristic(aaf, std::numeric_limits<double>::infinity()) {}

// Before each power, the bytes alive at its peak are estimated from the
// non-zeros known so far: a, pot, result, the product (twice: Eigen forms it
// in a second layout and copies it) and the new sum of result and product,
// with a quarter more for the buffers Eigen grows as it fills them (a
// two-way star of 10,000 arguments peaks at 2.85 GB against 2.4 GB counted).
template <typename T, int Options>
ExponentialHeuristic<T, Options>::ExponentialHeuristic(const AAF& aaf, double budget_bytes)
    : Heuristic(false, false) {
  using Sparse = Eigen::SparseMatrix<T, Options, int>;
  const int n = aaf.arg_count();
  const double n2 = static_cast<double>(n) * n;

  std::vector<Eigen::Triplet<T, int>> triplets;
  triplets.reserve(aaf.atts.size());
  for (const Attack& att : aaf.atts) triplets.emplace_back(att.active, att.passive, T(-1));
  Sparse a(n, n);
  a.setFromTriplets(triplets.begin(), triplets.end());  // repeats add up
  triplets = std::vector<Eigen::Triplet<T, int>>();

  Sparse pot = a;
  Sparse result = a;
  int divisor = 1;
  for (int i = 2; i <= 3; ++i) {
    const double product = product_nonzeros_bound(pot, a);
    const double sum = std::min(n2, result.nonZeros() + product);
    const double entries = a.nonZeros() + pot.nonZeros() + result.nonZeros() + 2 * product + sum;
    if (1.25 * (entries * SPARSE_ENTRY_BYTES + 6.0 * sizeof(int) * (n + 1.0)) > budget_bytes) {
      fits = false;
      return;
    }
    pot = Sparse(pot * a);
    divisor *= i;
    result = Sparse(result + pot / T(divisor));
  }

  order.reserve(n);
  for (int j = 0; j < n; ++j) order.emplace_back(j, result.col(j).sum());
}

template class ExponentialHeuristic<float, 0>;

std::unique_ptr<Heuristic> get_exponential_heuristic(const AAF& aaf) {
  return std::make_unique<ExponentialHeuristic<float, 0>>(aaf);
}

namespace {

std::unique_ptr<Heuristic> too_much_memory(const char* keyword, int n, Messages& messages) {
  messages.err(std::string("Fail: Heuristic \"") + keyword + "\" needs too much memory for " +
               std::to_string(n) + " arguments\n");
  return nullptr;
}

}  // namespace

std::unique_ptr<Heuristic> new_sparse_exponential_heuristic(const AAF& aaf, const char* keyword,
                                                            Messages& messages) {
  auto h = std::make_unique<ExponentialHeuristic<float, 0>>(aaf, available_memory_bytes());
  if (!h->fits) return too_much_memory(keyword, aaf.arg_count(), messages);
  return h;
}

std::unique_ptr<Heuristic> new_dense_exponential_heuristic(const AAF& aaf, int window_size,
                                                           const char* keyword,
                                                           Messages& messages) {
  const double n = static_cast<double>(aaf.arg_count());
  const double need = DENSE_MATRICES_AT_PEAK * n * n * sizeof(float);
  if (need > available_memory_bytes()) return too_much_memory(keyword, aaf.arg_count(), messages);
  return std::make_unique<DenseExponentialHeuristic>(aaf, window_size);
}

}  // namespace tarvind
