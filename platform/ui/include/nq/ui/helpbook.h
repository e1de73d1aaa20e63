#pragma once
// A help book read as the help window reads it, for the checks that keep a book whole: which
// page a topic opens, what that page is about (its title and headings), and the pages, links and
// pictures that lead nowhere or that nothing leads to.
#include <map>
#include <string>
#include <vector>

namespace nq::ui {

class HelpBook {
  public:
    // Reads the book "X.htb"; ok() is false, with error() saying why, when it is not one.
    explicit HelpBook(const std::string& path);

    bool ok() const { return error_.empty(); }
    const std::string& error() const { return error_; }

    // The page the help window opens for a topic (0: the default topic); empty when the book
    // does not map it.
    std::string pageOf(int topic) const;
    // The page's title, and its headings (h1 to h3), as the reader sees them.
    std::wstring titleOf(const std::string& page) const;
    std::vector<std::wstring> headingsOf(const std::string& page) const;
    // Whether the title or one of the headings contains the text.
    bool pageIsAbout(const std::string& page, const std::wstring& text) const;
    // The topic ids the contents map, each with its page.
    const std::map<int, std::string>& mappedTopics() const { return topics_; }

    // What is wrong with the book, one line each: a page the contents and its links do not
    // reach, a link or picture to a file the book lacks, a contents or index entry without its
    // page, a page without a title, a topic id written twice or in a form wx cannot read (hex),
    // a contents or index entry whose name wx could not read.
    std::vector<std::string> faults() const;

  private:
    void checkWrittenIds();

    std::map<std::string, std::string> files_;  // name in the archive -> content
    std::map<int, std::string> topics_;
    std::string defaultPage_;
    std::vector<std::string> contentsPages_, indexPages_;
    std::vector<std::string> faults_;  // of the ids written in the contents
    std::vector<std::string> namelessEntries_;
    std::string error_;
};

}  // namespace nq::ui
