// The random orders: bags drawn without putting back, rank then scan, refilled per cycle.
#include "engine/random_orders.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>
#include <vector>

#include "platform/system/random.h"

namespace mv {
namespace {

constexpr float kJustUnderOne = 0.99999994f;

std::vector<int16_t> Sorted(std::vector<int16_t> v) {
  std::sort(v.begin(), v.end());
  return v;
}

std::vector<int16_t> OneToN(int n) {
  std::vector<int16_t> v(static_cast<size_t>(n));
  std::iota(v.begin(), v.end(), int16_t{1});
  return v;
}

TEST(RandomOrders, EveryCycleTakesEachEntryOnce) {
  for (const int16_t n : {int16_t{2}, int16_t{5}}) {
    RandomOrders orders;
    int16_t img = 0;
    for (int cycle = 0; cycle < 3; ++cycle) {
      std::vector<int16_t> got;
      for (int k = 0; k < n; ++k) {
        PickRandomImage(orders, n, img);
        got.push_back(img);
      }
      EXPECT_EQ(Sorted(got), OneToN(n)) << "pictures " << n << " cycle " << cycle;
    }
  }
  RandomOrders orders;
  int16_t trans = 0;
  for (int cycle = 0; cycle < 2; ++cycle) {
    std::vector<int16_t> got;
    for (int k = 0; k < 140; ++k) {
      PickRandomTransition(orders, trans);
      got.push_back(trans);
    }
    EXPECT_EQ(Sorted(got), OneToN(140)) << "cycle " << cycle;  // so never 0 either
  }
}

TEST(RandomOrders, RankThenScanOverTheFreeEntries) {
  RandomBag bag;
  // A fresh bag of 5: u 0 takes the lowest, u just under 1 the highest free entry.
  EXPECT_EQ(PickFromBag(bag, 5, 0.0f), 1);
  EXPECT_EQ(PickFromBag(bag, 5, kJustUnderOne), 5);
  // Free now 2, 3, 4: rank Int(3 * 0.5) + 1 = 2 is entry 3.
  EXPECT_EQ(PickFromBag(bag, 5, 0.5f), 3);
  EXPECT_EQ(bag.Left, 2);
  EXPECT_EQ(PickFromBag(bag, 5, 0.4f), 2);
  // One entry left: taken whatever u is, and the bag asks to be filled.
  EXPECT_EQ(PickFromBag(bag, 5, kJustUnderOne), 4);
  EXPECT_TRUE(bag.Refill);
  EXPECT_EQ(bag.Left, 0);
  // The next pick starts a new cycle: the entry just taken can come again at the seam.
  EXPECT_EQ(PickFromBag(bag, 5, 0.7f), 4);
  EXPECT_FALSE(bag.Refill);
  EXPECT_EQ(bag.Left, 4);
}

TEST(RandomOrders, TwoPicturesCanRepeatAtTheSeam) {
  RandomBag bag;
  EXPECT_EQ(PickFromBag(bag, 2, 0.0f), 1);
  EXPECT_EQ(PickFromBag(bag, 2, 0.0f), 2);
  EXPECT_EQ(PickFromBag(bag, 2, kJustUnderOne), 2);
  EXPECT_EQ(PickFromBag(bag, 2, 0.0f), 1);
}

TEST(RandomOrders, PicksDrawFromTheProgramsGenerator) {
  RandomOrders orders;
  int16_t img = 0, trans = 0;
  Random().Script({0.5f, 0.5f});
  PickRandomImage(orders, 5, img);      // Int(5 * 0.5) + 1 = 3
  PickRandomTransition(orders, trans);  // Int(140 * 0.5) + 1 = 71
  Random().ClearScript();
  EXPECT_EQ(img, 3);
  EXPECT_EQ(trans, 71);
}

}  // namespace
}  // namespace mv
