#pragma once
// MediaConfigDialog: the settings of a new project: the number of input channels, the picture size
// (typed, or picked from the typical sizes), the frame rate and the project file's path. "保存"
// reads the fields into the public results; an existing file is overwritten only after the
// operator confirms it in CCheckDialog, otherwise the dialog stays open for another name.
// A path, size or frame rate that a project cannot be built from is refused with a message.
//
//   MediaConfigDialog dialog(parent);
//   if (dialog.exec() == QDialog::Accepted) { dialog.m_strProjectPath; dialog.m_nWidth; ... }
//
// GUI thread only.
#include "core/ZvProjectRecords.h"

#include <QDialog>
#include <QString>

class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;

class MediaConfigDialog : public QDialog
{
    Q_OBJECT

public:
    explicit MediaConfigDialog(QWidget* parent = nullptr);
    ~MediaConfigDialog() override;

    // Largest picture side a project is built with.
    static constexpr int kMaxSide = ZvProjectMedia::kMaxSide;

    // The results of an accepted run (0 where a field did not read as a decimal number).
    int m_nChannelCount = 0;
    int m_nWidth = 0;
    int m_nHeight = 0;
    int m_nFrameRate = 0;
    QString m_strProjectPath;

    // The form.
    QGroupBox* groupBox = nullptr;
    QLabel* label_6 = nullptr;
    QComboBox* m_pstComboFrameRate = nullptr;
    QLabel* label_5 = nullptr;
    QLabel* label = nullptr;
    QLineEdit* m_pstVideoWidth = nullptr;
    QLabel* label_2 = nullptr;
    QLineEdit* m_pstVideoHeight = nullptr;
    QPushButton* m_pstTypicalResolutions = nullptr;
    QGroupBox* groupBox_2 = nullptr;
    QLabel* label_15 = nullptr;
    QComboBox* m_pstChannleList = nullptr;
    QGroupBox* groupBox_3 = nullptr;
    QLabel* label_13 = nullptr;
    QLineEdit* m_pstConfigDirectory = nullptr;
    QPushButton* m_pGetPathButton_2 = nullptr;
    QPushButton* m_pstSaveButton = nullptr;

public slots:
    void onAccept();
    void onClickGetPathButton();
    void onClickTypicalResolutionsButton();

private:
    void BuildForm();
    void ReadResults();
    // The message for results no project can be built from; empty when they are usable.
    QString RefusalText() const;
};
