// libFuzzer target over the consultation service's request handling, with
// the address and undefined behaviour sanitizers:
//   cmake -S . -B build-fuzz -DCMAKE_CXX_COMPILER=clang++ -DTAVRUNE_FUZZ=ON
//   cmake --build build-fuzz --target consultation_fuzzer
//   build-fuzz/consultation_fuzzer -max_len=70000 <scratch folder> tests/fuzz/corpus/consultation
// Inputs worth keeping go into the corpus folder, which the host tests
// replay in every build.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "tests/fuzz/consultation_request.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string broken = tavrune::fuzz::answer_one(std::string_view(reinterpret_cast<const char*>(data), size));
  if (!broken.empty()) {
    std::fprintf(stderr, "consultation request: %s\n", broken.c_str());
    std::abort();
  }
  return 0;
}
