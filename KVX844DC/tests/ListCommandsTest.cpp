// The data-set list's rules: context menus, the header-click sort, header drags, the enable
// rules of its commands and the files a drag offers.
#include <gtest/gtest.h>

#include "list/ListCommands.h"

namespace {

TEST(ListCommands, TheContextMenuOfARightClick) {
    EXPECT_EQ(ContextMenuFor(false, 0, false), kMenuNoRow);
    EXPECT_EQ(ContextMenuFor(false, 3, true), kMenuNoRow);
    // A click on a row with nothing selected gives no menu at all. With one row selected the third
    // argument decides between kMenuOneDataSet and no menu; with two it may be false and
    // kMenuSeveral still comes.
    EXPECT_EQ(ContextMenuFor(true, 0, false), std::nullopt);
    EXPECT_EQ(ContextMenuFor(true, 1, true), kMenuOneDataSet);
    EXPECT_EQ(ContextMenuFor(true, 1, false), std::nullopt);
    EXPECT_EQ(ContextMenuFor(true, 2, false), kMenuSeveral);
    const std::vector<int> several = ContextMenuCommands(kMenuSeveral);
    EXPECT_EQ(std::count(several.begin(), several.end(), kViewCmdProperties), 0);
    EXPECT_EQ(std::count(several.begin(), several.end(), kViewCmdGraph), 1);
    const std::vector<int> one = ContextMenuCommands(kMenuOneDataSet);
    EXPECT_EQ(std::count(one.begin(), one.end(), kViewCmdProperties), 1);
    // The whole list is compared, so the order of the commands and the 0 between them count as
    // well.
    EXPECT_EQ(ContextMenuCommands(kMenuNoRow),
              (std::vector<int>{kViewCmdGetInfo, 0, kViewCmdDisplayItems}));
}

TEST(ListCommands, EnableRules) {
    using M = std::vector<std::uint16_t>;
    struct Case {
        M models;
        bool downloadOrGraph, properties;
    };
    const Case cases[] = {
        {{}, true, true},         {{92}, true, true},           {{1111}, false, false},
        {{1111, 92}, true, true}, {{1111, 21761}, false, true},
    };
    // An empty list leaves both commands enabled. 1111 alone turns both off; adding 92 brings both
    // back, while adding 21761 brings back the properties but not download and graph.
    for (const Case& c : cases) {
        EXPECT_EQ(DownloadOrGraphEnabled(c.models), c.downloadOrGraph) << c.models.size();
        EXPECT_EQ(PropertiesEnabled(c.models), c.properties) << c.models.size();
    }
}

TEST(ListCommands, HeaderClickSort) {
    // First order: highest number first. "No." as integers, not as texts.
    const std::vector<std::wstring> numbers = {L"10", L"9", L"2", L"1"};
    // The result holds indexes into the old list, in the new order. Compared as texts the same
    // input would give 1, 10, 2, 9, that is {3, 0, 2, 1}.
    std::vector<std::size_t> up = SortedRowOrder(numbers, true, 0);
    EXPECT_EQ(up, (std::vector<std::size_t>{3, 2, 1, 0}));
    std::vector<std::wstring> sorted;
    // The order is applied to the list, because the second click has to sort the rows as they
    // stand after the first one.
    for (std::size_t i : up) sorted.push_back(numbers[i]);
    // The second click sorts the other way: back to the first order.
    const std::vector<std::size_t> down = SortedRowOrder(sorted, true, NextSort(0));
    std::vector<std::wstring> back;
    for (std::size_t i : down) back.push_back(sorted[i]);
    EXPECT_EQ(back, numbers);

    const std::vector<std::wstring> names = {L"b", L"a", L"c", L"a"};
    // The two equal names at 1 and 3 keep their order among themselves.
    EXPECT_EQ(SortedRowOrder(names, false, 0), (std::vector<std::size_t>{1, 3, 0, 2}));
    // Equal names stay in their first order here too, so this is not the ascending result read
    // backwards, which would be {2, 0, 3, 1}.
    EXPECT_EQ(SortedRowOrder(names, false, 1), (std::vector<std::size_t>{2, 0, 1, 3}));
    // Texts compared as texts, numbers read from at most 32 characters.
    EXPECT_EQ(SortedRowOrder(std::vector<std::wstring>{L"10", L"9"}, false, 0),
              (std::vector<std::size_t>{0, 1}));
    // The first text is cut after its 32 zeros and counts as 0, so it stays before 3. Read to its
    // end it would be 5 and go after it.
    EXPECT_EQ(
        SortedRowOrder(std::vector<std::wstring>{std::wstring(32, L'0') + L"5", L"3"}, true, 0),
        (std::vector<std::size_t>{0, 1}));
    EXPECT_EQ(NextSort(1), 0);
}

TEST(ListCommands, HeaderDrags) {
    EXPECT_FALSE(HeaderDragAllowed(0, 3));  // "No." moved away
    EXPECT_FALSE(HeaderDragAllowed(4, 0));  // dropped before it
    // Position 1, right behind the fixed first column, is the lowest target a drag may have.
    EXPECT_TRUE(HeaderDragAllowed(4, 1));
}

TEST(ListCommands, ADragOffersOnlyDownloadedFiles) {
    std::vector<DataSetRow> rows(4);
    const int statuses[] = {1, 0, -1, 1};
    for (std::size_t i = 0; i < rows.size(); ++i) {
        rows[i].downloadStatus = statuses[i];
        rows[i].savePath = L"/data/" + std::to_wstring(i) + L".lkx";
    }
    rows[3].savePath = L"/" + std::wstring(300, L'x');  // no slot holds it
    // Rows 1 and 2 drop out by their status, row 3 by its path of 301 characters although its
    // status is 1. Row 0 is left.
    const std::vector<PathSlot> slots = DraggableFiles(rows);
    ASSERT_EQ(slots.size(), 1u);
    EXPECT_EQ(std::wstring(slots[0].data()), L"/data/0.lkx");
    // Another negative status does not make a row draggable either.
    rows[2].downloadStatus = -2;
    EXPECT_EQ(DraggableFiles(rows).size(), 1u);
}

}  // namespace
