// Sparse attack matrix and power iteration over Eigen types. Only the units
// that do matrix work include this, so Eigen stays out of the other headers.
#pragma once

#include <vector>

#include <Eigen/Dense>
#include <Eigen/Sparse>

#include "model/AAF.h"

namespace tarvind {

// Replaces A (already sized n x n) by the attack matrix: row = attacker,
// column = attacked, `val` per listed attack; repeated attacks add up.
template <typename T>
void populate_adjacency_matrix(Eigen::SparseMatrix<T, 0, int>& A, const AAF& aaf, T val) {
  std::vector<Eigen::Triplet<T, int>> triplets;
  triplets.reserve(aaf.atts.size());
  for (const Attack& att : aaf.atts) triplets.emplace_back(att.active, att.passive, val);
  A.setFromTriplets(triplets.begin(), triplets.end());
}

// Sets x[0..n) to 1 and applies `steps` rounds of x := A x / |A x|. A zero
// product stays zero (normalize() leaves it alone).
template <typename T>
void power_iteration(Eigen::SparseMatrix<T, 0, int>& A, Eigen::Matrix<T, -1, 1>& x, int n, int steps) {
  for (int i = 0; i < n; ++i) x[i] = T(1);
  for (int k = 0; k < steps; ++k) {
    Eigen::Matrix<T, -1, 1> next = A * x;
    next.normalize();
    x = next;
  }
}

}  // namespace tarvind
