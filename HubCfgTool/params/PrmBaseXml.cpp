// The XML settings file of a parameter set: root "settings", one element per parameter group
// holding one child per parameter, and SETF holding the registration data in Base64.
#include <libxml/xmlreader.h>
#include <libxml/xmlwriter.h>

#include <cerrno>
#include <cstring>
#include <memory>
#include <optional>

#include "SerialNumber/SerialNumber.h"
#include "nq/base64.h"
#include "nq/codepage.h"
#include "nq/log.h"
#include "nqfmt/file.h"
#include "nqfmt/xml.h"
#include "params/PrmBase.h"
#include "params/PrmBaseRegInfo.h"

namespace {

constexpr const char* kModule = "HubCfgParams";

// Step codes of a save.
enum : int {
    kSaveFileOpen = 20,
    kSaveOutput = 30,
    kSaveAttach = 40,
    kSaveIndent = 70,
    kSaveDeclaration = 100,
    kSaveRoot = 110,
    kSaveEnd = 120,
    kSaveFlush = 130,
};
// Codes of one group element.
enum : int { kElementOpen = 10, kElementClose = 20, kElementChild = 50 };
// Codes of the SETF element.
enum : int { kSetfBuild = 30, kSetfEmpty = 40, kSetfData = 50 };

// Codes of a load. 70 and 80 are failures the settings file must not pass silently: a
// document that is not well-formed or breaks off, and registration data that does not decode
// or parse (sending such a file would replace the collector's registration with less).
enum : int {
    kLoadName = 10,
    kLoadFileOpen = 20,
    kLoadReader = 30,
    kLoadValue = 60,
    kLoadMalformed = 70,
    kLoadBadRegistration = 80,
};

// HRESULT-style results of the last platform step.
constexpr std::int32_t kOkResult = 0;
constexpr std::int32_t kFailResult = static_cast<std::int32_t>(0x80004005u);  // E_FAIL

std::int32_t ResultFromErrno(int e) {
    switch (e) {
        case ENOENT:
        case ENOTDIR:
            return static_cast<std::int32_t>(0x80070002u);  // file not found
        case EACCES:
        case EPERM:
            return static_cast<std::int32_t>(0x80070005u);  // access denied
        case ENOSPC:
            return static_cast<std::int32_t>(0x80070070u);  // disk full
        case EROFS:
            return static_cast<std::int32_t>(0x80070013u);  // write protected
        default:
            return kFailResult;
    }
}

// Largest settings file read; real ones are a few kilobytes.
constexpr std::size_t kMaxDocument = 16u << 20;

struct Group {
    const char* name;
    int saveBase;
    bool lanOnly;
};

// Save order and the offsets of the step codes (WLAN at 1210 and NETP beside EBSTS at 1900
// are the codes as the program has always reported them).
constexpr Group kSaveOrder[] = {
    {"UINF", 1000, false},      {"GSMP", 1100, false}, {"NSRV", 1200, false},
    {"WLAN", 1210, false},      {"WARP", 1300, false}, {"CURP", 1400, false},
    {"SUCP", 1500, false},      {"DTIM", 1600, false}, {"SETF", 1700, false},
    {"KVX844Prm", 1800, false}, {"NETP", 1900, true},  {"EBSTS", 1900, false},
    {"PRXY", 2000, true},       {"ENCD", 2100, true},
};

CmdBase* SlotOf(const PrmBase& p, const std::string& name) {
    if (name == "UINF") return p.uinf.get();
    if (name == "NETP") return p.netp.get();
    if (name == "NSRV") return p.nsrv.get();
    if (name == "WLAN") return p.wlan.get();
    if (name == "WARP") return p.warp.get();
    if (name == "CURP") return p.curp.get();
    if (name == "SUCP") return p.sucp.get();
    if (name == "DTIM") return p.dtim.get();
    if (name == "GSMP") return p.gsmp.get();
    if (name == "PRXY") return p.prxy.get();
    if (name == "ENCD") return p.encd.get();
    if (name == "KVX844Prm") return p.kvx844Prm.get();
    if (name == "EBSTS") return p.ebsts.get();
    return nullptr;
}

bool IsGroupName(const std::string& name) {
    static constexpr const char* kNames[] = {"UINF", "NETP",      "NSRV", "WLAN", "WARP",
                                             "CURP", "SUCP",      "DTIM", "GSMP", "PRXY",
                                             "ENCD", "KVX844Prm", "EBSTS"};
    for (const char* n : kNames)
        if (name == n) return true;
    return false;
}

bool IsLanBaseUnit(std::uint32_t serial) {
    using norvaq::serial::ModelFamily;
    const ModelFamily family = norvaq::serial::FamilyOf(serial);
    return family == ModelFamily::KVX844NW || family == ModelFamily::KVX844AW;
}

// Characters XML 1.0 can carry.
bool IsXmlChar(wchar_t c) {
    const auto u = static_cast<std::uint32_t>(c);
    return u == 0x9 || u == 0xA || u == 0xD || (u >= 0x20 && u <= 0xD7FF) ||
           (u >= 0xE000 && u <= 0xFFFD) || (u >= 0x10000 && u <= 0x10FFFF);
}

const xmlChar* X(const std::string& s) {
    return reinterpret_cast<const xmlChar*>(s.c_str());
}

std::string Utf8(const xmlChar* s) {
    return s ? reinterpret_cast<const char*>(s) : "";
}

// UTF-8 of the document to the ANSI bytes the parameters hold.
std::string ToAnsi(const std::string& utf8) {
    return nq::codepage::wideToAnsi(nq::codepage::utf8ToWide(utf8));
}

struct WriterDeleter {
    void operator()(xmlTextWriter* w) const { xmlFreeTextWriter(w); }
};
using Writer = std::unique_ptr<xmlTextWriter, WriterDeleter>;

struct ReaderDeleter {
    void operator()(xmlTextReader* r) const { xmlFreeTextReader(r); }
};
using Reader = std::unique_ptr<xmlTextReader, ReaderDeleter>;

int AppendToString(void* context, const char* buffer, int length) {
    static_cast<std::string*>(context)->append(buffer, static_cast<std::size_t>(length));
    return length;
}
int CloseNothing(void*) {
    return 0;
}

// One group element: 0 (also when there is nothing to write) or its code.
int WriteGroup(xmlTextWriter* w, const char* group, const CmdBase* cmd) {
    if (!cmd || cmd->params.empty()) return 0;
    if (xmlTextWriterStartElement(w, BAD_CAST group) < 0) return kElementOpen;
    int index = 0;
    for (const auto& [key, value] : cmd->params) {
        const int code = kElementChild + index++;
        const std::string text(value.begin(),
                               std::find(value.begin(), value.end(), std::uint8_t{0}));
        const std::wstring wideKey = nq::codepage::ansiToWide(key);
        const std::wstring wideValue = nq::codepage::ansiToWide(text);
        const std::string utf8Key = nq::codepage::wideToUtf8(wideKey);
        // A key that is no element name, or a character XML cannot hold, would make a file
        // that no reader takes back.
        if (xmlValidateName(X(utf8Key), 0) != 0) return code;
        if (std::any_of(wideValue.begin(), wideValue.end(),
                        [](wchar_t c) { return !IsXmlChar(c); }))
            return code;
        const std::string utf8Value = nq::codepage::wideToUtf8(wideValue);
        if (xmlTextWriterStartElement(w, X(utf8Key)) < 0 ||
            xmlTextWriterWriteString(w, X(utf8Value)) < 0 || xmlTextWriterFullEndElement(w) < 0)
            return code;
    }
    if (xmlTextWriterFullEndElement(w) < 0) return kElementClose;
    return 0;
}

int WriteSetf(xmlTextWriter* w, const PrmBase& p) {
    if (xmlTextWriterStartElement(w, BAD_CAST "SETF") < 0) return kElementOpen;
    std::vector<std::uint8_t> data;
    PrmBaseRegInfo codec;
    if (codec.Build(p, &data) != PrmBaseRegInfo::kOk) return kSetfBuild;
    const std::string text = nq::base64::encode(data);
    if (text.empty()) return kSetfEmpty;
    // Lines end in CR LF as they stand; Base64 needs no escaping.
    if (xmlTextWriterStartElement(w, BAD_CAST "DATA") < 0 ||
        xmlTextWriterWriteRaw(w, X(text)) < 0 || xmlTextWriterFullEndElement(w) < 0)
        return kSetfData;
    if (xmlTextWriterFullEndElement(w) < 0) return kElementClose;
    return 0;
}

bool IsTextNode(int type) {
    return type == XML_READER_TYPE_TEXT || type == XML_READER_TYPE_CDATA ||
           type == XML_READER_TYPE_WHITESPACE || type == XML_READER_TYPE_SIGNIFICANT_WHITESPACE;
}

// Reads the children of a group element the reader stands on (not empty) up to its end tag.
// Each direct child is one parameter: its name and its text. Deeper elements lie outside the
// format and are passed over. onParam gets ANSI name and value; its nonzero result ends the
// read with that code.
template <class OnParam>
int ReadGroupElement(xmlTextReader* r, OnParam onParam) {
    int depth = 0;  // 1 inside a parameter
    std::string key, value;
    for (;;) {
        const int read = xmlTextReaderRead(r);
        if (read <= 0) return kLoadMalformed;  // an error, or the end before the group's end
        const int type = xmlTextReaderNodeType(r);
        if (type == XML_READER_TYPE_ELEMENT) {
            const xmlChar* name = xmlTextReaderConstLocalName(r);
            if (!name) return kLoadName;
            const bool empty = xmlTextReaderIsEmptyElement(r) == 1;
            if (depth == 0) {
                key = ToAnsi(Utf8(name));
                value.clear();
                if (empty) {
                    if (const int c = onParam(key, value); c != 0) return c;
                    continue;
                }
            }
            if (!empty) ++depth;
        } else if (IsTextNode(type)) {
            if (depth != 1) continue;
            const xmlChar* text = xmlTextReaderConstValue(r);
            if (!text) return kLoadValue;
            value += Utf8(text);
        } else if (type == XML_READER_TYPE_END_ELEMENT) {
            if (depth == 0) return 0;
            if (--depth == 0) {
                if (const int c = onParam(key, ToAnsi(value)); c != 0) return c;
            }
        }
    }
}

}  // namespace

int PrmBase::SaveXmlToBuffer(const std::wstring& encoding, std::string& out,
                             std::int32_t& lastResult) const {
    nqfmt::xml::ErrorCapture errors;
    out.clear();
    lastResult = kFailResult;
    const std::string encodingName = nq::codepage::wideToUtf8(encoding);
    if (xmlCharEncodingHandlerPtr handler = xmlFindCharEncodingHandler(encodingName.c_str())) {
        xmlCharEncCloseFunc(handler);
    } else {
        return kSaveOutput;
    }
    xmlOutputBufferPtr output =
        xmlOutputBufferCreateIO(AppendToString, CloseNothing, &out, nullptr);
    if (!output) return kSaveOutput;
    Writer writer(xmlNewTextWriter(output));
    if (!writer) {
        xmlOutputBufferClose(output);
        return kSaveAttach;
    }
    xmlTextWriter* w = writer.get();
    if (xmlTextWriterSetIndent(w, 1) < 0 || xmlTextWriterSetIndentString(w, BAD_CAST "  ") < 0)
        return kSaveIndent;
    if (xmlTextWriterStartDocument(w, "1.0", encodingName.c_str(), nullptr) < 0)
        return kSaveDeclaration;
    if (xmlTextWriterStartElement(w, BAD_CAST "settings") < 0) return kSaveRoot;
    const bool lan = IsLanBaseUnit(GetSerial());
    for (const Group& g : kSaveOrder) {
        if (g.lanOnly && !lan) continue;
        const int code = std::strcmp(g.name, "SETF") == 0
                             ? WriteSetf(w, *this)
                             : WriteGroup(w, g.name, SlotOf(*this, g.name));
        if (code != 0) {
            nq::log::write(nq::log::Level::Info, kModule, "settings file: %s element failed (%d)",
                           g.name, code);
            return g.saveBase + code;
        }
    }
    if (xmlTextWriterEndDocument(w) < 0) return kSaveEnd;
    if (xmlTextWriterFlush(w) < 0) return kSaveFlush;
    writer.reset();
    lastResult = kOkResult;
    return 0;
}

int PrmBase::SaveXml(const std::wstring& path, const std::wstring& encoding,
                     std::int32_t& lastResult) const {
    // The old file stays until the new one is complete.
    nqfmt::AtomicOutput file(nq::codepage::wideToUtf8(path));
    if (!file.ok()) {
        lastResult = ResultFromErrno(errno);
        return kSaveFileOpen;
    }
    std::string document;
    if (const int code = SaveXmlToBuffer(encoding, document, lastResult); code != 0) return code;
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(document.data());
    if (!file.file().write(std::span(bytes, document.size())) || !file.commit()) {
        lastResult = ResultFromErrno(errno);
        return kSaveFlush;
    }
    lastResult = kOkResult;
    return 0;
}

int PrmBase::LoadXml(const std::wstring& path, std::int32_t& lastResult) {
    std::string document;
    errno = 0;
    if (!nqfmt::readWholeFile(nq::codepage::wideToUtf8(path).c_str(), document, kMaxDocument)) {
        lastResult = errno ? ResultFromErrno(errno) : kFailResult;
        return kLoadFileOpen;
    }
    return LoadXmlFromBuffer(document, lastResult);
}

int PrmBase::LoadXmlFromBuffer(const std::string& document, std::int32_t& lastResult) {
    nqfmt::xml::ErrorCapture errors;
    lastResult = kFailResult;
    Reader reader(xmlReaderForMemory(document.data(), static_cast<int>(document.size()), nullptr,
                                     nullptr, XML_PARSE_NONET));
    if (!reader) return kLoadReader;
    xmlTextReaderSetStructuredErrorHandler(reader.get(), nqfmt::xml::ErrorCapture::handler(),
                                           &errors);
    xmlTextReader* r = reader.get();
    auto fail = [&](int code) {
        nq::log::write(nq::log::Level::Info, kModule, "settings file not read (%d): %s", code,
                       errors.first().c_str());
        return code;
    };
    for (;;) {
        const int read = xmlTextReaderRead(r);
        if (read == 0) break;
        if (read < 0) return fail(kLoadMalformed);
        if (xmlTextReaderNodeType(r) != XML_READER_TYPE_ELEMENT) continue;
        const xmlChar* localName = xmlTextReaderConstLocalName(r);
        if (!localName) return fail(kLoadName);
        const std::string name = Utf8(localName);
        const bool empty = xmlTextReaderIsEmptyElement(r) == 1;
        int code = 0;
        if (name == "SETF") {
            if (empty) continue;
            code = ReadGroupElement(r, [this](const std::string& key, const std::string& value) {
                if (key != "DATA") return 0;
                const auto bytes = nq::base64::decode(std::string_view(value));
                if (!bytes) return static_cast<int>(kLoadBadRegistration);
                const int parsed = LoadRegistration(*bytes);
                if (parsed != PrmBaseRegInfo::kOk && parsed != PrmBaseRegInfo::kEmptyData)
                    return static_cast<int>(kLoadBadRegistration);
                return 0;
            });
        } else if (IsGroupName(name)) {
            if (empty) continue;
            // A group whose slot is empty (GSMP in this system) is read over, not applied.
            CmdBase* cmd = SlotOf(*this, name);
            code = ReadGroupElement(r, [cmd](const std::string& key, const std::string& value) {
                if (cmd) cmd->params[key] = TFrameBytes(value.begin(), value.end());
                return 0;
            });
        }
        if (code != 0) return fail(code);
    }
    if (errors.any()) return fail(kLoadMalformed);
    lastResult = kOkResult;
    return 0;
}
