#pragma once
// What the book tests share: wx started without a display (a book is read, not shown), the
// books as the build placed them beside the programs, and the check that a topic lands on the
// page about the place that opens it.
#include <gtest/gtest.h>
#include <wx/init.h>

#include <string>

#include "nq/codepage.h"
#include "nq/ui/help.h"
#include "nq/ui/helpbook.h"

class WxBase : public ::testing::Environment {
  public:
    void SetUp() override { init_ = new wxInitializer; }
    void TearDown() override { delete init_; }

  private:
    wxInitializer* init_ = nullptr;
};

// The book a program's help file name (as its string table has it) opens in the build tree.
inline std::string BookBesidePrograms(const std::wstring& helpFileName) {
    return std::string(NQ_PROGRAM_DIR) + "/" +
           nq::codepage::wideToUtf8(nq::ui::helpBookFor(helpFileName));
}

// The topic is mapped and its page's title or a heading names the place.
inline ::testing::AssertionResult LandsOnPageAbout(const nq::ui::HelpBook& book, int topic,
                                                   const std::wstring& place) {
    const std::string page = book.pageOf(topic);
    if (page.empty()) return ::testing::AssertionFailure() << "topic " << topic << " is not mapped";
    if (!book.pageIsAbout(page, place))
        return ::testing::AssertionFailure()
               << "topic " << topic << " opens " << page << " ("
               << nq::codepage::wideToUtf8(book.titleOf(page)) << "), not a page about "
               << nq::codepage::wideToUtf8(place);
    return ::testing::AssertionSuccess();
}
