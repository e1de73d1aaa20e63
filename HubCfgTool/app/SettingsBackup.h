#pragma once
// The backup of a collector's whole parameter set on the PC, kept after every change the
// utility made to the collector: the XML settings file, enciphered by the settings-file
// scrambler, as "%08X.dat" (the collector's serial) in the Settings folder of the data folder.
// The program writes these files and never reads them.
#include <string>

class PrmBase;

// A unique file in the user's temporary folder ($TMPDIR, else /tmp), created empty with mode
// 0600 and removed again when the object goes. Path() is empty when none could be made.
class TempFileName {
  public:
    explicit TempFileName(const std::string& prefix = "HubCfgTool");
    ~TempFileName();
    TempFileName(const TempFileName&) = delete;
    TempFileName& operator=(const TempFileName&) = delete;

    const std::string& Path() const { return path_; }

  private:
    std::string path_;
};

// Step codes of a failed backup.
enum : int {
    kBackupNoTempFile = 10,
    kBackupXmlFailed = 20,
    kBackupScramblerFailed = 30,
};

// The backup's path for a collector: GetSettingsFolder() + "/" + "%08X.dat".
std::wstring SettingsBackupPath(unsigned serial);

// Writes the backup of prmBase (true); on failure shows "設定ファイルの更新に失敗しました。"
// with the step code under the caption and gives false. The temporary XML is gone afterwards in
// every case. A failed backup never undoes the change it follows.
bool SaveSettingsFile(const PrmBase& prmBase, const std::wstring& caption);
