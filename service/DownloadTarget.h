#pragma once
// Where downloads land: the folder "download" beside the program, and the file in it a download
// may write. The file name comes from outside (the last segment of a URL a server handed out), so
// it is checked before it is joined to the folder: a name that is empty, "." or "..", that holds
// a "/" or a NUL, or that would resolve outside the folder, is refused.
//
// Thread safety: no shared state; any thread.
#include <QString>

// The download folder below the program's folder (not created here).
QString DownloadFolder();

// The file `fileName` (already decoded) names in the download folder, or "" when the name is
// refused.
QString DownloadTargetFor(const QString& fileName);
