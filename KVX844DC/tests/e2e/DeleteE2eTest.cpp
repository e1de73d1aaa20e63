// The delete against the simulated collector through the real device libraries: highest number
// first, the memo check, a refused delete, the statuses carried over the new read, and a close
// request during a delete.
#include <gtest/gtest.h>

#include "list/DataSetCommands.h"
#include "nqsim/CollectorDataSets.h"
#include "tests/e2e/CollectorFixture.h"
#include "text/LoadText.h"

namespace {

// The command byte of a delete request, used to pick deletes out of the collector's request log
// and to have them refused.
constexpr std::uint8_t kDeleteCommand = 0x68;

// Keeps what the delete shows. Questions and plain messages go into one list in the order they
// appear, so the last entry may be a question. Questions are answered with yes unless a test
// changes answer.
struct RecordingDeleteView : DeleteView {
    std::vector<std::wstring> messages;
    std::vector<std::pair<int, int>> statuses;
    int rowsDeleted = 0;
    int rowsAdded = 0;
    bool answer = true;
    void ShowMessage(const std::wstring& text, bool) override { messages.push_back(text); }
    bool AskYesNo(const std::wstring& text, bool) override {
        messages.push_back(text);
        return answer;
    }
    void ShowProgress(const std::wstring&, bool) override {}
    void DestroyProgress() override {}
    void RebuildColumns() override {}
    void AddListRow(int, const DataSetRow&) override { ++rowsAdded; }
    void DeleteAllRows() override { ++rowsDeleted; }
    void SetRowDownloadStatus(int number, int status) override {
        statuses.emplace_back(number, status);
    }
};

class DeleteE2e : public CollectorFixture {
  protected:
    DeleteE2e() : CollectorFixture(nqsim::CollectorSampleDataSets()) {}

    void Delete(std::vector<int> numbers) {
        DeleteDataSets(*comm_, info_, flags_, busy_, numbers,
                       static_cast<int>(info_.Records().size()), view_);
    }
    // The data set numbers asked to be deleted, in sending order, taken from the first data byte.
    // Requests without data are passed over because they have no such byte. A refused delete is
    // listed too.
    std::vector<int> DeletedIndexes() const {
        std::vector<int> out;
        for (const nqsim::CollectorRequest& r : collector_->requests())
            if (r.message.command == kDeleteCommand && !r.message.data.empty())
                out.push_back(r.message.data[0]);
        return out;
    }
    // The models in list order tell which data sets are left, since the numbers are given anew
    // after a delete.
    std::vector<std::uint16_t> Models() const {
        std::vector<std::uint16_t> m;
        for (const DataSetRow& r : info_.Records()) m.push_back(r.model);
        return m;
    }

    int busy_ = 0;
    RecordingDeleteView view_;
};

TEST_F(DeleteE2e, TwoAndFiveOfSixGoHighestFirstAndTheStatusesStay) {
    // With 2 and 5 gone, number 1 stays, 4 moves down by one to 3, and 6 moves down by two to 4.
    info_.Records()[0].downloadStatus = 1;
    info_.Records()[5].downloadStatus = -1;
    info_.Records()[3].downloadStatus = 1;  // number 4 becomes 3
    // Drops the requests made before the delete, so the log holds this operation alone.
    collector_->clearRequests();
    Delete({2, 5});
    EXPECT_EQ(view_.messages, std::vector<std::wstring>{kvx844dc::LoadText(5018)});
    // Deleting moves the higher numbers down. If 2 went first, the old 5 would become 4 and a
    // delete of 5 would hit the old 6.
    EXPECT_EQ(DeletedIndexes(), (std::vector<int>{5, 2}));
    EXPECT_EQ(Models(), (std::vector<std::uint16_t>{161, 165, 1127, 1111}));
    EXPECT_EQ(view_.rowsDeleted, 1);
    // The kept statuses find their data sets under their new numbers.
    EXPECT_EQ(view_.statuses, (std::vector<std::pair<int, int>>{{1, 1}, {3, 1}, {4, -1}}));
    EXPECT_EQ(info_.Records()[3].downloadStatus, -1);
    EXPECT_EQ(busy_, 0);
    EXPECT_EQ(flags_.communicating, 0);
}

TEST_F(DeleteE2e, AnotherMemoRefusesTheDeleteBeforeAnythingIsDeleted) {
    // An XOR with a value other than zero changes the byte whatever it was, so the collector's
    // memo no longer matches the stamp info_ kept from its read.
    collector_->update([](nqsim::CollectorState& s) { s.memo[3] ^= 0x5A; });
    collector_->clearRequests();
    Delete({1});
    EXPECT_EQ(view_.messages.back(), kvx844dc::LoadText(5024));
    EXPECT_TRUE(DeletedIndexes().empty());
    EXPECT_EQ(info_.Records().size(), 6u);
    EXPECT_EQ(view_.rowsDeleted, 0);
}

TEST_F(DeleteE2e, NothingSelectedOrNoAnswerDeletesNothing) {
    collector_->clearRequests();
    Delete({});
    EXPECT_EQ(view_.messages.back(), kvx844dc::LoadText(5008));
    view_.answer = false;
    Delete({1});
    EXPECT_EQ(view_.messages.back(), kvx844dc::LoadText(5018));
    // The answer is still no. That 5030 is the last text shows that no question follows it while
    // another operation is busy.
    busy_ = 1;
    Delete({1});
    EXPECT_EQ(view_.messages.back(), kvx844dc::LoadText(5030));
    EXPECT_TRUE(DeletedIndexes().empty());
}

TEST_F(DeleteE2e, ARefusedDeleteStopsAndTheListIsReadAgain) {
    collector_->setRefused(kDeleteCommand);
    collector_->clearRequests();
    Delete({2, 5});
    // The question comes first and the communication error second.
    ASSERT_EQ(view_.messages.size(), 2u);
    EXPECT_TRUE(view_.messages[1].starts_with(L"通信エラー(")) << view_.messages[1];
    EXPECT_TRUE(view_.messages[1].ends_with(L"))"));
    // The first refusal ends the loop: data set 2 is not asked for.
    EXPECT_EQ(DeletedIndexes(), std::vector<int>{5});
    EXPECT_EQ(info_.Records().size(), 6u);
    // The list is rebuilt after a failure as well, because deletes before the refused one could
    // already have changed the numbers.
    EXPECT_EQ(view_.rowsDeleted, 1);
}

TEST_F(DeleteE2e, ACloseDuringADeleteEndsItAtOnceWithoutReadingTheListAgain) {
    collector_->clearRequests();
    // The close is asked for after the first delete request has gone out. Set from the start, it
    // could end the operation before 5 is sent, and the test would not show a stop between two
    // deletes.
    onPause_ = [&] {
        if (!DeletedIndexes().empty()) flags_.closeRequested = 1;
    };
    Delete({2, 5});
    EXPECT_EQ(DeletedIndexes(), std::vector<int>{5});
    EXPECT_EQ(flags_.operationStopped, 1);
    // The early end still has to give back both the busy mark and the communication flag.
    EXPECT_EQ(busy_, 0);
    EXPECT_EQ(flags_.communicating, 0);
    EXPECT_EQ(view_.rowsDeleted, 0);
    EXPECT_EQ(view_.rowsAdded, 0);
}

}  // namespace
