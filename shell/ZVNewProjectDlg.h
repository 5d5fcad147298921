#pragma once
// ZVNewProjectDlg: the project chooser. Its constructor loads the recent-project list from group
// "RecentFile" of "config.ini" in the program's folder and drops the entries whose files are
// gone (rewriting the group when it dropped one); GetSelectedProject hands out the most recent
// entry. The program entry builds it without showing it to pick the start-up project. Shown, it
// lets the operator open a recent entry, open any project file, or compose a new project's path,
// size and frame rate; the results are read after an accepted exec().
//
// GUI thread only.
#include "shell/ZVBaseDlg.h"

#include <QStringList>

class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QListWidgetItem;
class QPushButton;
class QWidget;

class ZVNewProjectDlg : public ZVBaseDlg
{
    Q_OBJECT

public:
    explicit ZVNewProjectDlg(QWidget* parent = nullptr);
    ~ZVNewProjectDlg() override;

    // First entry of the list loaded at construction, or an empty text.
    QString GetSelectedProject() const;
    QString GetProjectPath() const { return m_strNewProjectPath; }
    int GetFrameRate() const { return m_nFrameRate; }
    int GetWidth() const { return m_nWidth; }
    int GetHeight() const { return m_nHeight; }
    QStringList RecentFiles() const { return m_listRecentFiles; }

    // Loads and cleans the list; returns the count the file holds (not the number kept).
    int LoadRecentList();
    void SaveRecentList(const QString& iniPath);

    // The form.
    QWidget* newProjectDlgChildWidget = nullptr;
    QLabel* subtitleSetLabel = nullptr;
    QPushButton* newProjectDlgClosePushButton = nullptr;
    QListWidget* m_pRecentListWidget = nullptr;
    QPushButton* m_pOpenFilePushButton = nullptr;
    QLineEdit* m_pProjectNameLineEdit = nullptr;
    QComboBox* m_pResolutionRateComboBox = nullptr;
    QComboBox* m_pFrameRateComboBox = nullptr;
    QLineEdit* m_pProjectDirLineEdit = nullptr;
    QPushButton* m_pProjectDirPushButton = nullptr;
    QPushButton* newProjectConfirmPushButton = nullptr;

public slots:
    void SlotGetRecentProject(QListWidgetItem* item);
    void SlotOpenRecentFile();
    void SlotOpenXmlFile();
    void SlotDir();
    void SlotNewFile();

private:
    void BuildForm();

    QStringList m_listRecentFiles;
    QString m_strRecentSelection;
    QString m_strNewProjectPath;
    int m_nFrameRate = -1;
    int m_nWidth = -1;
    int m_nHeight = -1;
};
