/*
 * Draws pictures and transitions without repeats. Each pick first reseeds the generator, then
 * takes the Pick_No-th free entry of the bag and marks it taken. Once all n entries are used, the
 * bag is refilled.
 */
#include "engine/random_orders.h"

#include <chrono>

#include "platform/system/numbers.h"
#include "platform/system/random.h"
#include "transitions/transition_table.h"

namespace mv {

int16_t PickFromBag(RandomBag& bag, int16_t n, float u) {
  if (n < 1) return 0;
  // A bag whose size no longer matches n + 1, for example because the list length changed, is
  // refilled too.
  if (bag.Refill || bag.Bag.size() != static_cast<size_t>(n) + 1) {
    bag.Bag.assign(static_cast<size_t>(n) + 1, 0);
    bag.Left = n;
    bag.Refill = false;
  }
  // The rank r of the free entry to take, 1..Left (single precision, as drawn).
  const float scaled = static_cast<float>(bag.Left) * u;
  // For example, Left 5 and u 0.62 give 3.1, so Int is 3 and the rank is 4: the fourth free entry.
  // The clamp keeps the rank within 1..Left.
  const int32_t Pick_No = ClampTo<int32_t>(VbInt(scaled) + 1, 1, bag.Left);
  int16_t taken = 0;
  int32_t V_k = 0;
  for (int16_t V_j = 1; V_j <= n; ++V_j) {
    if (bag.Bag[static_cast<size_t>(V_j)] != 0) continue;
    if (++V_k == Pick_No) {
      bag.Bag[static_cast<size_t>(V_j)] = 1;
      taken = V_j;
      break;
    }
  }
  // Taking the last free entry flags a refill, so the next pick starts a new cycle.
  if (--bag.Left <= 0) bag.Refill = true;
  return taken;
}

void PickRandomImage(RandomOrders& orders, int16_t Img_Cnt, int16_t& Img_No) {
  // The system timer: milliseconds since the machine started.
  const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(
      std::chrono::steady_clock::now().time_since_epoch());
  // Seeded with the milliseconds of the steady clock.
  Random().Randomize(static_cast<double>(ms.count()));
  if (const int16_t k = PickFromBag(orders.Img, Img_Cnt, Rnd())) Img_No = k;
}

void PickRandomTransition(RandomOrders& orders, int16_t& Trans_No) {
  Randomize();
  if (const int16_t k = PickFromBag(orders.Trans, kTransitionCount, Rnd())) Trans_No = k;
}

}  // namespace mv
