#pragma once
// Name filters of file dialogs, written as the Windows dialogs take them, turned into what Qt's
// dialog can match.
//
// The windows write filters as "视频文件(*.mp4; *.rm; *.avi)": patterns separated by semicolons.
// Qt's dialog on Linux splits the patterns on blanks only, so "*.mp4;" would be a pattern of its
// own and "a.mp4" would match nothing. ForQt() keeps each filter's text and its patterns and
// separates the patterns by one blank: "视频文件(*.mp4 *.rm *.avi)". Several filters joined by
// ";;" stay several filters.
//
// Any thread (pure text).
#include <QString>

class ZvFileDialogFilter
{
public:
    static QString ForQt(const QString& windowsFilter);
};
