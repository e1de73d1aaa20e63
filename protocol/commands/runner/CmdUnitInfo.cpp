/*
 * Gives text access to the unit information and supplies the requests and default settings that
 * differ from the plain command base. Each getter looks up its parameter anew on every call, so it
 * shows what params holds at that moment. The request builders send params, which CmdEBSTS first
 * refills when swout is set.
 */
#include "CmdUnitInfo.h"

#include "TextHelpers.h"

namespace {

std::wstring ParamText(const CmdBase& cmd, const char* key) {
    std::wstring text;
    GetParamCString(cmd, key, text);
    return text;
}

}  // namespace

std::wstring CmdUINF::GetUnitName() const {
    return ParamText(*this, "NAME");
}
std::wstring CmdUINF::GetDesc() const {
    return ParamText(*this, "DESC");
}
std::wstring CmdUINF::GetFWV() const {
    return ParamText(*this, "FWV");
}
std::wstring CmdUINF::GetRFV() const {
    return ParamText(*this, "RFV");
}

int CmdWUINF::BuildRequest(int, TFrameBytes& out) {
    return BuildParamsRequest(out);
}

int CmdEBSTS::BuildRequest(int phase, TFrameBytes& out) {
    // Only -1 selects the plain request; 0 is a real output value and is sent.
    if (swout == -1) return CmdBase::BuildRequest(phase, out);
    // params can still hold an earlier answer, whose values would otherwise go out beside SWOUT.
    params.clear();
    params["SWOUT"] = IntToDecimalBytes(swout);
    return BuildParamsRequest(out);
}

CmdKVX844Prm::CmdKVX844Prm() : CmdBase("KVX844Prm", 0, 0) {
    // Numbers are kept as decimal text, and texts start as empty values, so every key exists
    // before a setter is called.
    const TFrameBytes zero = IntToDecimalBytes(0);
    params["MonitorInterval"] = IntToDecimalBytes(600);
    params["DateTimeFormat"] = {};
    params["SendMonitoringFile"] = zero;
    params["SaveMonitoringFile"] = zero;
    params["MonitoringSaveDir"] = {};
    params["SendDownloadFile"] = zero;
    params["SaveDownloadFile"] = zero;
    params["DownloadSaveDir"] = {};
    params["SaveDownloadText"] = zero;
    params["DownloadSaveTextDir"] = {};
    params["DownloadFormat"] = zero;
    params["DownloadDelimiter"] = zero;
}

int CmdKVX844Prm::SetText(const char* key, const std::wstring& text) {
    // Only the pointer is passed on, so the text ends at its first null character.
    const std::string ansi = WideToAnsi(text.c_str());
    params[key] = TFrameBytes(ansi.begin(), ansi.end());
    return 0;
}

int CmdKVX844Prm::SetDateTimeFormat(const std::wstring& t) {
    return SetText("DateTimeFormat", t);
}
int CmdKVX844Prm::SetMonitoringSaveDir(const std::wstring& t) {
    return SetText("MonitoringSaveDir", t);
}
int CmdKVX844Prm::SetDownloadSaveDir(const std::wstring& t) {
    return SetText("DownloadSaveDir", t);
}
int CmdKVX844Prm::SetDownloadSaveTextDir(const std::wstring& t) {
    return SetText("DownloadSaveTextDir", t);
}
