#include "LensChooser.h"

#include <libxml/parser.h>
#include <libxml/parserInternals.h>
#include <sys/stat.h>

#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>

#include "nq/log.h"
#include "nq/process.h"
#include "nqfmt/xml.h"

namespace {

constexpr const char* kModule = "LensChooser";

// As the Windows C library's _wtoi reads: blanks skipped, an optional sign, the digits that
// follow; 0 when no digit comes first. Values beyond int are held at its ends.
int DecimalValue(const char* text) {
    errno = 0;
    char* end = nullptr;
    const long v = std::strtol(text, &end, 10);
    if (end == text) return 0;
    if (v > INT_MAX) return INT_MAX;
    if (v < INT_MIN) return INT_MIN;
    return static_cast<int>(v);
}

bool DrawnByCurvex(int code) {
    return code == 13 || code == 208 || code == 209 || code == 65;
}

// The scan's state inside libxml2's callbacks. A text counts when markup follows it, as a
// pull reader hands out a text node whole: a file that breaks off inside a text gives nothing
// of it. Text of blanks only is white space, not a text node.
struct Scan {
    std::vector<int>& codes;
    xmlParserCtxtPtr ctxt = nullptr;
    std::string element;  // local name of the last element started
    std::string text;
    bool failed = false;

    void flush() {
        if (element == "type" && text.find_first_not_of(" \t\r\n") != std::string::npos)
            codes.push_back(DecimalValue(text.c_str()));
        text.clear();
    }
};

// No exception may pass through libxml2: a failure stops the parse and fails the scan.
template <typename F>
void Safely(void* ctx, F&& body) noexcept {
    Scan& scan = *static_cast<Scan*>(ctx);
    try {
        body(scan);
    } catch (...) {
        scan.failed = true;
        xmlStopParser(scan.ctxt);
    }
}

void OnStartElement(void* ctx, const xmlChar* localName, const xmlChar*, const xmlChar*, int,
                    const xmlChar**, int, int, const xmlChar**) {
    Safely(ctx, [&](Scan& s) {
        s.flush();
        s.element = reinterpret_cast<const char*>(localName);
    });
}

void OnEndElement(void* ctx, const xmlChar*, const xmlChar*, const xmlChar*) {
    Safely(ctx, [](Scan& s) { s.flush(); });
}

void OnCharacters(void* ctx, const xmlChar* text, int length) {
    Safely(ctx, [&](Scan& s) {
        s.text.append(reinterpret_cast<const char*>(text), static_cast<std::size_t>(length));
    });
}

// Comments, processing instructions and CDATA sections are nodes of their own: they end a text.
void OnOtherNode(void* ctx) {
    Safely(ctx, [](Scan& s) { s.flush(); });
}

void OnInternalSubset(void* ctx, const xmlChar*, const xmlChar*, const xmlChar*) {
    // Recorded-data files carry no DTD; one ends the scan where it stands, before any of its
    // entity declarations is read.
    Safely(ctx, [](Scan& s) { xmlStopParser(s.ctxt); });
}

xmlSAXHandler ScanHandler() {
    xmlSAXHandler h;
    std::memset(&h, 0, sizeof h);
    h.initialized = XML_SAX2_MAGIC;
    h.startElementNs = OnStartElement;
    h.endElementNs = OnEndElement;
    h.characters = OnCharacters;
    h.ignorableWhitespace = OnCharacters;
    h.comment = [](void* ctx, const xmlChar*) { OnOtherNode(ctx); };
    h.processingInstruction = [](void* ctx, const xmlChar*, const xmlChar*) { OnOtherNode(ctx); };
    h.cdataBlock = [](void* ctx, const xmlChar*, int) { OnOtherNode(ctx); };
    h.internalSubset = OnInternalSubset;
    return h;
}

struct ContextDeleter {
    void operator()(xmlParserCtxt* ctxt) const { xmlFreeParserCtxt(ctxt); }
};

}  // namespace

bool HasLkzExtension(std::string_view path) {
    if (path.size() < 4) return false;
    const std::string_view ext = path.substr(path.size() - 4);
    static constexpr char kExt[] = ".lkz";
    for (std::size_t i = 0; i < 4; ++i)
        if (std::tolower(static_cast<unsigned char>(ext[i])) != kExt[i]) return false;
    return true;
}

bool CollectTypeCodes(const std::string& path, std::vector<int>& codes) {
    codes.clear();
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) {
        nq::log::write(nq::log::Level::Warning, kModule, "%s: not a readable file", path.c_str());
        return false;
    }
    if (static_cast<unsigned long long>(st.st_size) > kMaxLkzBytes) {
        nq::log::write(nq::log::Level::Warning, kModule, "%s: larger than any recorded data",
                       path.c_str());
        return false;
    }
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        nq::log::write(nq::log::Level::Warning, kModule, "%s: cannot be opened", path.c_str());
        return false;
    }
    nqfmt::xml::initialise();
    nqfmt::xml::ErrorCapture errors;
    Scan scan{codes};
    xmlSAXHandler sax = ScanHandler();
    std::unique_ptr<xmlParserCtxt, ContextDeleter> ctxt(
        xmlCreatePushParserCtxt(&sax, &scan, nullptr, 0, path.c_str()));
    if (!ctxt) return false;
    scan.ctxt = ctxt.get();
    // Only the file's own bytes: no network, no DTD, no entity substitution.
    xmlCtxtUseOptions(ctxt.get(), XML_PARSE_NONET);
    // Fed in pieces, so that a break in the file leaves every type read before it.
    std::vector<char> piece(64 * 1024);
    while (!ctxt->disableSAX && in) {
        in.read(piece.data(), static_cast<std::streamsize>(piece.size()));
        const std::streamsize n = in.gcount();
        if (n <= 0) break;
        xmlParseChunk(ctxt.get(), piece.data(), static_cast<int>(n), 0);
    }
    if (!ctxt->disableSAX) xmlParseChunk(ctxt.get(), nullptr, 0, 1);
    if (scan.failed) return false;
    if (errors.any())
        nq::log::write(nq::log::Level::Info, kModule, "%s: read up to an error: %s", path.c_str(),
                       errors.first().c_str());
    return true;
}

Viewer ChooseViewer(const std::string& path) {
    std::vector<int> codes;
    if (!CollectTypeCodes(path, codes)) return Viewer::None;
    for (int code : codes)
        if (!DrawnByCurvex(code)) return Viewer::ChartKit;
    return Viewer::Curvex;
}

int StartViewer(Viewer viewer, const std::string& folder, const std::string& path) {
    const char* name = viewer == Viewer::Curvex ? "Curvex" : "ChartKit";
    const std::string program = folder + "/" + name;
    if (nq::process::start(program, {path}, folder) < 0) {
        nq::log::write(nq::log::Level::Warning, kModule, "%s cannot be started: %s",
                       program.c_str(), std::strerror(errno));
        return kViewerMissing;
    }
    return kViewerStarted;
}

int LensChooserMain(int argc, const char* const* argv, const std::string& programDir) {
    if (argc < 1 || !argv || !argv[0]) return kNoArgument;
    // Without an argument the program's own path stands first, as the Windows splitter gives
    // it, and fails the extension test.
    const std::string path = argc > 1 ? argv[1] : argv[0];
    if (!HasLkzExtension(path)) return kNotLkz;
    const Viewer viewer = ChooseViewer(path);
    if (viewer == Viewer::None) return kUnreadable;
    // The viewer runs in the chooser's folder: a relative path would lead it to another file
    // than the one judged here.
    std::error_code ec;
    const std::filesystem::path absolute = std::filesystem::absolute(path, ec);
    return StartViewer(viewer, programDir, ec ? path : absolute.string());
}
