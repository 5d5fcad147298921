#pragma once
// ZVAddNewProjectDlg: the modal dialog of the project menu's "新建" command. It asks for a
// project name (characters a file name cannot hold are stripped as they are typed), a picture
// size, a frame rate and a folder; on "确定" it checks them, asks before overwriting an existing
// file (only the answer Yes overwrites), makes sure the file can be created, and accepts. The
// caller reads the path, size and rate after an accepted exec().
//
// GUI thread only.
#include "shell/ZVBaseDlg.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QWidget;

class ZVAddNewProjectDlg : public ZVBaseDlg
{
    Q_OBJECT

public:
    explicit ZVAddNewProjectDlg(QWidget* parent = nullptr);
    ~ZVAddNewProjectDlg() override;

    QString GetProjectPath() const { return m_strNewProjectPath; }
    int GetFrameRate() const { return m_nFrameRate; }
    int GetWidth() const { return m_nWidth; }
    int GetHeight() const { return m_nHeight; }

    // The form.
    QWidget* addNewProjectDlgWidget = nullptr;
    QLabel* label = nullptr;
    QPushButton* addNewProjectDlgClosePushButton = nullptr;
    QLineEdit* m_pProjectNameLineEdit = nullptr;
    QComboBox* m_pResolutionRateComboBox = nullptr;
    QComboBox* m_pFrameRateComboBox = nullptr;
    QLineEdit* m_pProjectDirLineEdit = nullptr;
    QPushButton* m_pProjectDirPushButton = nullptr;
    QPushButton* m_pConfirmPushbutton = nullptr;

public slots:
    void SlotNewFile();
    void SlotDir();
    void SlotpProjectNameLineEdittextChanged(const QString& text);

private:
    void BuildForm();
    void Refuse(const QString& text);

    int m_nFrameRate = -1;
    int m_nWidth = -1;
    int m_nHeight = -1;
    QString m_strNewProjectPath;
};
