#pragma once
// Registration files: the collector's parameter set saved as an XML settings file (optionally
// enciphered by the settings-file scrambler) and such a file sent back to a collector, whose
// registration data it then replaces. The tools page runs both; the file names come from the
// program's file dialogs (a chooser that tests replace).
#include <cstdint>
#include <memory>
#include <string>

#include "CmdSETF.h"
#include "dialogs/FuncBase.h"
#include "params/PrmBase.h"

// Step codes shown with the error-code message.
enum : int {
    kSerializeNoTempFile = 10,
    kSerializeXmlNotWritten = 20,
    kSerializeScrambleFailed = 30,
    kSerializeCopyFailed = 40,
    kSerializeNotOpened = 100,
    kSerializeNoDecodeFile = 110,
    kSerializeDecodeFailed = 120,
    kSerializeDecodedNotRead = 130,
    kSerializePlainNotRead = 200,
    kSerializeUnitRefused = 300,  // also: the write command could not be made
    kSerializeNotBuilt = 310,
    kSerializeNoReadBack = 400,
};

// Whether a registration file may carry a unit of this serial's model to the collector.
bool CanSendUnit(std::uint32_t serial);

// What a file dialog is asked.
struct FileDialogRequest {
    std::wstring title;
    std::wstring filter;            // "description\npattern\n..." pairs separated by line feeds
    std::wstring defaultExtension;  // "*.dat": added when the chosen name has none
    std::wstring initialFolder;
    void* owner = nullptr;  // the owner window, or none
};

class FileDialogPresenter {
  public:
    virtual ~FileDialogPresenter() = default;
    // The chosen path, or an empty text on cancel. The save dialog does not ask about an
    // existing file: its caller does.
    virtual std::wstring ChooseSaveFile(const FileDialogRequest& request) = 0;
    virtual std::wstring ChooseOpenFile(const FileDialogRequest& request) = 0;
};

// Installs the presenter and returns the one before. Without one every dialog is cancelled.
std::shared_ptr<FileDialogPresenter> SetFileDialogPresenter(
    std::shared_ptr<FileDialogPresenter> presenter);

// Writes or reads a parameter set as a settings file.
class FuncSerializePrmBase : public FuncBase {
  public:
    bool Execute() override;
    bool Save();
    bool Load();

    PrmBase prmBase;
    bool save = true;
    bool scramble = false;
    std::wstring target;
    std::wstring encoding = L"UTF-8";
    std::string firstKey, secondKey;
};

// Saves the collector's registration to a file, or sends a file to the collector.
class FuncSerializeKVX844DC : public FuncBase {
  public:
    bool Execute() override;

    bool saveMode = true;
    void* owner = nullptr;
    std::wstring initialFolder;
    std::wstring filter = L"all files (*.*)\n*.*\n";
    std::wstring defaultExtension = L"*.*";
    std::wstring overwriteQuestion = L"%s";
    std::uint32_t collectorSerial = 0;
    FuncSerializePrmBase file;
    // After a send: the registration the collector holds now.
    std::shared_ptr<CmdRSETF> readBack;

  private:
    FileDialogRequest Request() const;
    std::wstring AskSaveName() const;
    bool Send();
};
