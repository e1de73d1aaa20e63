// The block a file drag offers.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "list/DropFiles.h"

namespace {

TEST(DropFiles, SixLongPathsMakeOneBlockWithTheClosingNull) {
    std::vector<PathSlot> slots;
    std::vector<std::wstring> paths;
    for (int i = 0; i < 6; ++i) {
        // As long as a slot holds with its terminator.
        std::wstring p = L"/home/user/ドキュメント/Norvaq Corp/KVX-844DC for Windows/data/";
        // The filler takes what remains after the folder, the four characters of ".lkx" and the
        // terminator, so each path has exactly kPathSlotChars - 1 characters. The letter differs
        // from path to path, which would expose a mixed-up order.
        p += std::wstring(kPathSlotChars - 1 - p.size() - 4, static_cast<wchar_t>(L'a' + i));
        p += L".lkx";
        paths.push_back(p);
        slots.push_back(*ToPathSlot(p));
    }
    const std::vector<std::uint8_t> block = BuildDropFilesBlock(slots);

    // This is the Win32 DROPFILES header: the list starts at offset 20, and the 1 at byte 16 marks
    // the paths as wide characters.
    const std::vector<std::uint8_t> header = {20, 0, 0, 0, 0, 0, 0, 0, 0, 0,
                                              0,  0, 0, 0, 0, 0, 1, 0, 0, 0};
    ASSERT_EQ(std::vector<std::uint8_t>(block.begin(), block.begin() + 20), header);
    // Each path in UTF-16 (one unit a character here) with its 0, then one more 0.
    EXPECT_EQ(block.size(), 20 + 6 * (kPathSlotChars - 1 + 1) * 2 + 2);
    // Four zero bytes are the last path's terminator and the list's closing null, two bytes each.
    EXPECT_EQ(block[block.size() - 1], 0);
    EXPECT_EQ(block[block.size() - 2], 0);
    EXPECT_EQ(block[block.size() - 3], 0);
    EXPECT_EQ(block[block.size() - 4], 0);
    EXPECT_EQ(DropFilesPaths(block), paths);
}

// The slots lie next to each other in memory, so a read that ran past the full one would attach
// the "y" to its path.
TEST(DropFiles, AFullSlotWithoutTerminatorIsReadNoFurther) {
    PathSlot full;
    full.fill(L'x');
    PathSlot after{};
    after[0] = L'y';
    const PathSlot slots[] = {full, after};
    const auto block = BuildDropFilesBlock(slots);
    const auto paths = DropFilesPaths(block);
    ASSERT_EQ(paths.size(), 2u);
    EXPECT_EQ(paths[0], std::wstring(kPathSlotChars, L'x'));
    EXPECT_EQ(paths[1], L"y");
}

TEST(DropFiles, PathsBeyondASlotAreRefusedAndBadBlocksGiveNothing) {
    // A path may fill the slot completely, leaving no terminator; one character more is refused.
    EXPECT_FALSE(ToPathSlot(std::wstring(kPathSlotChars + 1, L'a')));
    EXPECT_TRUE(ToPathSlot(std::wstring(kPathSlotChars, L'a')));
    // An empty list is still the 20-byte header and the closing null.
    EXPECT_TRUE(BuildDropFilesBlock({}).size() == 22);
    EXPECT_TRUE(DropFilesPaths(BuildDropFilesBlock({})).empty());
    const std::vector<std::uint8_t> shortBlock(10, 0);
    EXPECT_TRUE(DropFilesPaths(shortBlock).empty());
    std::vector<std::uint8_t> unterminated = BuildDropFilesBlock({});
    // Cuts the closing null off and adds "ab" in UTF-16 with no terminator, so reading must give
    // nothing rather than a partial path.
    unterminated.resize(20);
    unterminated.insert(unterminated.end(), {'a', 0, 'b', 0});
    EXPECT_TRUE(DropFilesPaths(unterminated).empty());
}

}  // namespace
