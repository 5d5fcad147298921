#pragma once
// Project files for the project tests: a complete, valid project file written by hand (not by
// the writer under test), and small edits to it that produce the broken variants.
#include <QString>

#include <vector>

class ZvProjectData;

namespace zvtest {

// A valid project file with `channelCount` channels and faders (Ids 1..channelCount), one
// encoder "enc-a"/"主编码器", two MP4 save paths and every optional section present.
QString ProjectXml(int channelCount = 2);

// One edit of a project document. Paths are element names from the root joined by "/"; a name
// may end in "[n]" to pick its n-th (0-based) element of that name among its siblings. An empty
// path is the root element.
struct ProjectEdit {
    enum Kind { Remove, RemoveAll, SetText, Rename };
    Kind kind;
    QString path;
    QString value;  // the new text (SetText) or the new element name (Rename)
};

QString EditedXml(const QString& xml, const std::vector<ProjectEdit>& edits);

// Writes `text` as UTF-8 to `path`; fails the current test when it cannot.
void WriteTextFile(const QString& path, const QString& text);
QString ReadTextFile(const QString& path);

// Expects every field the project file holds to be equal in the working copies of a and b.
void ExpectSameFileContent(const ZvProjectData& a, const ZvProjectData& b);

// A project with a non-default value in every field the file holds.
ZvProjectData FullyEditedProject();

}  // namespace zvtest
