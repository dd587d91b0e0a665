// The loader's entry on any bytes: the kind is told by the content (BMP, GIF, JPEG or WMF).
#include <string_view>

#include "fuzz_common.h"
#include "platform/pictures/pictures.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  mv::fuzz::StartGui();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view bytes(reinterpret_cast<const char*>(data), size);
  (void)mv::pictures::DecodePicture(bytes, mv::fuzz::kFuzzMaxPixels);
  return 0;
}
