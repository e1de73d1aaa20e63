// Runs every file of the entry's seed corpus (NQ_CORPUS) through its fuzz entry, so that each
// normal sanitizer build checks the parser against the fixtures and the faults found before.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);

// NQ_FUZZ_ENTRY names the suite, so that each entry's replay is told apart in the test list.
TEST(NQ_FUZZ_ENTRY, SeedCorpusParsesWithoutFault) {
    const char* dir = std::getenv("NQ_CORPUS");
    ASSERT_NE(dir, nullptr);
    ASSERT_TRUE(std::filesystem::is_directory(dir)) << dir;
    int files = 0;
    for (const auto& entry : std::filesystem::directory_iterator(dir)) {
        if (!entry.is_regular_file()) continue;
        SCOPED_TRACE(entry.path().string());
        std::ifstream in(entry.path(), std::ios::binary);
        std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)),
                                        std::istreambuf_iterator<char>());
        EXPECT_EQ(LLVMFuzzerTestOneInput(bytes.data(), bytes.size()), 0);
        ++files;
    }
    EXPECT_GT(files, 0);
}
