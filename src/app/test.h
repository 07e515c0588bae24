// The built-in self-check run by "--test".
#pragma once

#include <vector>

namespace tarvind {

void test();
void SCCTest();
void print(std::vector<int> values);

}  // namespace tarvind
