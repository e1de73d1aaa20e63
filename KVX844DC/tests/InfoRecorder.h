#pragma once
// A data-information view for the tests: what the read showed, in order.
#include <chrono>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "list/DataInfo.h"

namespace kvxtest {

struct InfoRecorder : DataInfoView {
    struct Message {
        std::wstring text;
        bool information;
    };
    std::vector<Message> messages;
    std::vector<std::wstring> progress;
    int created = 0, destroyed = 0, rebuilt = 0;
    // The list's rows (position, data-set number); the columns made anew delete them all.
    std::vector<std::pair<int, int>> rows;
    // When the last row came: the clock is read right after it.
    std::chrono::system_clock::time_point lastRow{};
    std::function<void()> onProgress;

    void ShowMessage(const std::wstring& text, bool information) override {
        messages.push_back({text, information});
    }
    void ShowProgress(const std::wstring& text, bool create) override {
        created += create;
        progress.push_back(text);
        if (onProgress) onProgress();
    }
    void DestroyProgress() override { ++destroyed; }
    void RebuildColumns() override {
        ++rebuilt;
        rows.clear();
    }
    void AddListRow(int position, const DataSetRow& row) override {
        rows.emplace_back(position, row.number);
        lastRow = std::chrono::system_clock::now();
    }

    std::vector<std::wstring> Texts() const {
        std::vector<std::wstring> t;
        for (const Message& m : messages) t.push_back(m.text);
        return t;
    }
    // The data-set numbers in list order.
    std::vector<int> Numbers() const {
        std::vector<int> n;
        for (const auto& r : rows) n.push_back(r.second);
        return n;
    }
};

}  // namespace kvxtest
