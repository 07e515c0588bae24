// The built-in self-check run by "--test".
#pragma once

#include <vector>

void test();
void SCCTest();
void print(std::vector<int> values);
