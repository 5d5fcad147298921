#pragma once
// ZVGrabPictureDlg: settings for still-picture grabs, "抓图设置": the save folder (typed or
// chosen with the folder chooser), a file-name prefix and whether each grabbed picture goes to
// the DDR1 or the DDR2 clip list. The values live in the dialog's fields only; "确定" has no
// handler yet, "取消" and the close button close the dialog.
//
// GUI thread only.
#include "shell/ZVBaseDlg.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QVBoxLayout;

class ZVGrabPictureDlg : public ZVBaseDlg
{
    Q_OBJECT

public:
    explicit ZVGrabPictureDlg(QWidget* parent = nullptr);
    ~ZVGrabPictureDlg() override;

public slots:
    // Lets the operator choose the save folder; a cancelled chooser leaves the field as it was.
    void openSaveDirSlot();

private:
    void BuildForm();
    QWidget* BuildTitleBar();
    void BuildFields(QVBoxLayout* column);
    void BuildButtons(QVBoxLayout* column);
    void SetTabOrder();
    void RetranslateForm();

    QLabel* grabPictureLabel = nullptr;
    QPushButton* grabPictureDlgClosePushButton = nullptr;
    QLabel* saveDirLabel = nullptr;
    QLineEdit* saveDirLineEdit = nullptr;
    QPushButton* openSaveDirPushButton = nullptr;
    QLabel* fileNamePrefixLabel = nullptr;
    QLineEdit* fileNamePrefixLineEdit = nullptr;
    QCheckBox* autoAddToDDR1CheckBox = nullptr;
    QCheckBox* autoAddToDDR2CheckBox = nullptr;
    QPushButton* grabPictureDlgConfirmPushButton = nullptr;
    QPushButton* grabPictureDlgCancelPushButton = nullptr;
};
