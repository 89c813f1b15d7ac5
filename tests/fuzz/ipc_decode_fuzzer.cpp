// libFuzzer target over the IPC decoding, with the address and undefined
// behaviour sanitizers:
//   cmake -S . -B build-fuzz -DCMAKE_CXX_COMPILER=clang++ -DTAVRUNE_FUZZ=ON
//   cmake --build build-fuzz --target ipc_decode_fuzzer
//   build-fuzz/ipc_decode_fuzzer -max_len=200000 <scratch folder> tests/fuzz/corpus/ipc_decode
// Inputs worth keeping (a crash once fixed, a new shape) go into the corpus
// folder, which the host tests replay in every build.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "tests/fuzz/ipc_decode.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string broken = tavrune::fuzz::decode_one(std::string_view(reinterpret_cast<const char*>(data), size));
  if (!broken.empty()) {
    std::fprintf(stderr, "ipc decoding: %s\n", broken.c_str());
    std::abort();
  }
  return 0;
}
