#pragma once
// A fresh folder below the system temp folder, removed with the object, so a
// test leaves nothing behind even when it fails. Set ZV_KEEP_TEST_FILES=1 to
// keep the folders for a look after the run (their paths go to stderr).
//
//   zvtest::TempFolder dir;
//   QString db = dir.FilePath("cg.db");
#include <QString>
#include <QTemporaryDir>

namespace zvtest {

class TempFolder
{
public:
    explicit TempFolder(const QString& prefix = QStringLiteral("zv-test"));
    ~TempFolder();
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    QString Path() const;
    // Path of `name` inside the folder (which need not exist yet).
    QString FilePath(const QString& name) const;
    // Creates `name` (and its parents) inside the folder; returns its path.
    QString SubFolder(const QString& name) const;

private:
    QTemporaryDir m_dir;
};

} // namespace zvtest
