// The WMF player on any bytes: no crash, no hang, no read outside the input.
#include <string_view>

#include "fuzz_common.h"
#include "platform/pictures/wmf_player.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  mv::fuzz::StartGui();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view bytes(reinterpret_cast<const char*>(data), size);
  (void)mv::pictures::RenderWmf(bytes, mv::fuzz::kFuzzMaxPixels);
  return 0;
}
