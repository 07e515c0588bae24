/*
 * Compares what test() and print() write to std::cout with exact expected text.
 */
#include <gtest/gtest.h>

#include <iostream>

#include "heur_support.h"
#include "app/test.h"

using namespace tarvind;

// The self-check only prints; this pins what it prints.
TEST(SelfCheck, PrintsComponentsAndSccScores) {
  // Constructed before the call, so that cap.str() holds its output.
  heur::Capture cap(std::cout);
  test();
  EXPECT_EQ(cap.str(),
            "0, 0, 1, 0, 2, 2, \n"
            "0 : 1\n"
            "1 : 1\n"
            "2 : 2\n"
            "3 : 1\n"
            "4 : 3\n"
            "5 : 3\n"
            "\n");
}

// An empty list still ends its line, hence the second newline.
TEST(SelfCheck, PrintWritesEachValueWithSeparator) {
  heur::Capture cap(std::cout);
  print({3, -1});
  print({});
  EXPECT_EQ(cap.str(), "3, -1, \n\n");
}
