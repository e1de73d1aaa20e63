#pragma once
// The entries an installer writes once on Windows (the controls' classes, the viewer's document
// type, in HKLM and HKCR) live in each user's settings store here, so every program of the suite
// makes sure at its start that the store holds the suite installed beside it. A fresh account,
// a copy moved to another folder and an upgrade then work without a step by hand.
#include <string>

namespace nq::suite {

// The viewer's document type, as the viewer registers it at its own start.
inline constexpr const char* kViewerProgram = "Curvex";
inline constexpr const char* kViewerDocType = "NqCurvex.Document";
inline constexpr const char* kViewerExtension = ".kv3";

// HKCR\.kv3 -> "NqCurvex.Document"; HKCR\NqCurvex.Document with the viewer's title, its icon and
// the open command "<program>" "%1". Throws nq::reg::Error when the store cannot be written.
void writeViewerDocumentType(const std::string& viewerPath);
// The open command as written there.
std::string viewerOpenCommand(const std::string& viewerPath);

// Makes the store hold the suite installed in `folder`: each control library there
// (libNQLISTVIEW.so, libPLOTCTL3.so) registered through its own DllRegisterServer, and the
// viewer's document type for the viewer there. Only the suite's own entries, and only what is
// missing or leads into another folder: the user's settings, an extension the user gave to
// another type and the outside graph programs' types stay as they are. What is absent from
// `folder` is left alone. When everything is in place it only reads. Failures go to the
// diagnostic log; none is thrown. Returns how many of the three entries it wrote.
int registerInstalled(const std::string& folder);
// The same for the running program's folder.
int registerInstalled();

// What every program of the suite does first, before anything it does may log: its diagnostic
// log goes to standard error and to its log file (nq::log::installProgramSink under `program`),
// then registerInstalled().
void startProgram(const std::string& program);

}  // namespace nq::suite
