// Every seed and regression input of the fuzz targets through the checks of the in-memory
// one (tests/fuzz/archive_memory_fuzz.cpp), so that every build, the 32-bit ones and
// Sonvira.exe's under Wine among them, holds the reader to the same promises on them. A
// broken promise aborts the test program.
#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>

#include "fuzz_inputs.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

namespace {

TEST(FuzzInputsTest, EveryInputKeepsTheReadersPromises) {
    for (const char* path : kFuzzInputs) {
        SCOPED_TRACE(path);
        std::ifstream in(path, std::ios::binary);
        ASSERT_TRUE(in);
        std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        EXPECT_EQ(0, LLVMFuzzerTestOneInput(reinterpret_cast<const uint8_t*>(bytes.data()),
                                            bytes.size()));
    }
}

}  // namespace
