/*
 * Registers one test whose empty body passes without checking anything.
 */
#include <gtest/gtest.h>
TEST(EndToEnd, Placeholder) {}
