#pragma once
// Reads a project file (XML, root element of any name holding the sections Media, Function,
// Window, LogInfo, ClockInfo, DelayInfo, CoderList and SaveMP4Path) into a ZvProjectData.
//
// Called on whichever thread loads a project (the GUI thread in the program); it touches only
// the given object and the file.

#include <QString>

class ZvProjectData;

class ZvProjectFileReader {
public:
    // Reads `path` into `target` (working and loaded copies). The read goes into a staging copy
    // of `target` whose encoder settings lists and encoder configuration vectors start empty;
    // `target` is replaced only when the whole file was read, so on failure it is unchanged.
    // Optional sections that are absent keep the values `target` had.
    // On failure returns false and, when `reason` is given, stores the cause there (for
    // example "missing Media field."). Never throws.
    static bool Read(ZvProjectData& target, const QString& path, QString* reason);
};
