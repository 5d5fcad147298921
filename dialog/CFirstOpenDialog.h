#pragma once
// CFirstOpenDialog: the frameless start page. Three large image buttons (open a project, create a
// new one, exit) and, when a recent project is known, its path as a clickable line under the
// heading "最近打开的工程：". Each choice hides the page, announces itself on the event bus
// (inputOpenFile, inputNewFile, inputOpenLastRecentFile, inputCloseProject) and closes the page,
// so a receiver that opens another window finds the page already hidden. The modal run of
// ShowStartPage always ends "rejected"; the receivers act on the choice.
//
//   CFirstOpenDialog page;
//   page.SetRecentFile(recent);
//   page.ShowStartPage();
//
// GUI thread only.
#include <QDialog>
#include <QString>

class QGridLayout;
class QHBoxLayout;
class QLabel;
class QPushButton;

class CFirstOpenDialog : public QDialog
{
    Q_OBJECT

public:
    explicit CFirstOpenDialog(QWidget* parent = nullptr);

    void SetRecentFile(const QString& path) { m_strRecentFile = path; }
    QString RecentFile() const { return m_strRecentFile; }
    // Builds the page and runs it modally until a choice (or the window system) closes it.
    void ShowStartPage();
    // Builds the page without running it (ShowStartPage's first step).
    void BuildPage();

    // The page, made by BuildPage; the recent-project button only with a recent path.
    QLabel* m_pHeading = nullptr;
    QPushButton* m_pRecentButton = nullptr;
    QPushButton* m_pOpenButton = nullptr;
    QPushButton* m_pNewButton = nullptr;
    QPushButton* m_pExitButton = nullptr;

private slots:
    void OpenFile();
    void NewFile();
    void OpenLastRecentFile();
    void CloseProject();

private:
    QPushButton* ImageButton(const QString& image, const QString& tip);
    template <typename Signal> void Choose(Signal signal);

    QString m_strRecentFile;
};
