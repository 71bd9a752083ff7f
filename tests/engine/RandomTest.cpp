/*
 * Checks that Random repeats its draws from a seed and that Range and Value keep to their bounds,
 * including empty and reversed ranges.
 */
#include <gtest/gtest.h>

#include <set>

#include "engine/Random.h"

using engine::Random;

TEST(RandomTest, TheSameSeedRepeatsTheSameDraws) {
  Random a(123), b(123), c(124);
  bool differs = false;
  for (int i = 0; i < 100; ++i) {
    int x = a.Range(0, 1000);
    EXPECT_EQ(x, b.Range(0, 1000));
    differs |= x != c.Range(0, 1000);
  }
  EXPECT_TRUE(differs);
  // Seeding again also sets the draw count back to zero after the 100 draws above.
  a.Seed(5);
  b.Seed(5);
  EXPECT_EQ(a.drawCount(), 0u);
  EXPECT_FLOAT_EQ(a.Value(), b.Value());
}

TEST(RandomTest, RangesKeepTheirBounds) {
  Random r(9);
  std::set<int> seen;
  for (int i = 0; i < 2000; ++i) {
    int v = r.Range(-3, 3);  // max is exclusive
    EXPECT_GE(v, -3);
    EXPECT_LT(v, 3);
    seen.insert(v);
    float f = r.Range(-0.1f, 0.1f);  // both ends inclusive
    EXPECT_GE(f, -0.1f);
    EXPECT_LE(f, 0.1f);
    float u = r.Value();
    EXPECT_GE(u, 0.0f);
    EXPECT_LT(u, 1.0f);
  }
  // All six values from -3 to 2 must turn up; the fixed seed makes this the same on every run.
  EXPECT_EQ(seen.size(), 6u);
  EXPECT_EQ(r.Range(5, 5), 5);  // empty range gives min
  EXPECT_EQ(r.Range(5, 2), 5);
  EXPECT_EQ(r.Range(INT32_MIN, INT32_MIN + 1), INT32_MIN);
}
