// The random picture and transition orders of the show: bags drawn without putting back, so that
// within one cycle every picture of the list (and every one of the 140 transitions) comes exactly
// once; an empty bag is filled again for the next cycle.
#pragma once

#include <cstdint>
#include <vector>

namespace mv {

// One bag: Img_Bag/Img_Left/Img_Refill for the pictures, Trans_Bag/Trans_Left/Trans_Refill for
// the transitions.
struct RandomBag {
  std::vector<uint8_t> Bag;  // entries 0..N: 1 when taken in the current cycle; entry 0 unused
  int16_t Left = 0;          // entries not yet taken in the current cycle
  bool Refill = true;        // fill the bag before the next pick
};

// The two bags of the display window.
struct RandomOrders {
  RandomBag Img;
  RandomBag Trans;
};

// One pick from a bag of n entries with the draw u (0 <= u < 1): the bag is filled first when it
// asks for it; the rank Int(Left * u) + 1 names the free entry taken, counted from entry 1 up.
// Answers the entry's index, 1..n (0 only for an empty bag, n < 1).
int16_t PickFromBag(RandomBag& bag, int16_t n, float u);

// The next picture, 1..Img_Cnt, into Img_No; the generator is seeded from the system timer first.
void PickRandomImage(RandomOrders& orders, int16_t Img_Cnt, int16_t& Img_No);
// The next transition, 1..140, into Trans_No; the generator is seeded from the seconds since
// midnight first.
void PickRandomTransition(RandomOrders& orders, int16_t& Trans_No);

}  // namespace mv
