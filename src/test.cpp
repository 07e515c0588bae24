/*
 * Defines a test entry point that does nothing when called.
 */
#include "test.h"

void test() {}
