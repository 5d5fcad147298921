#pragma once
// Writes the working copy of a ZvProjectData as a project file (XML, root "Project", sections
// Media, Function, Window, LogInfo, ClockInfo, DelayInfo, CoderList, SaveMP4Path, indented by
// 4 spaces, UTF-8).
//
// The document goes to a temporary file beside the target that replaces the target only once it
// was written completely: a failed or interrupted save leaves the earlier project file intact.
//
// Called on whichever thread saves (the GUI thread in the program); touches only the file.

#include <QString>

class QDomDocument;
class ZvProjectData;

class ZvProjectFileWriter {
public:
    // True when the file was written and is in place. On failure logs one line with the cause,
    // stores it in `reason` when given, and returns false.
    static bool Write(const ZvProjectData& data, const QString& path, QString* reason);

    // The document Write saves, built from the working copies.
    static QDomDocument BuildDocument(const ZvProjectData& data);
};
