#pragma once
// Where recordings go when the project names no folder: folders under the program's folder,
// the same ones the settings pages offer and the disk guard measures.
//   programme line 0  "<program folder>/mp4/主码流", line 1 ".../mp4/子码流"
//   channels          "<program folder>/record/"
//   audio             "<program folder>/record/audio"
// Each function returns `configured` when it is not empty. The folders are not created here:
// whoever writes into one creates it when it is missing.
//
// Any thread (reads the program's folder only).
#include <QString>

class ZvRecordFolders
{
public:
    static QString Programme(int line, const QString& configured);
    static QString Channels(const QString& configured);
    static QString Audio(const QString& configured);
};
