#pragma once
// ZVMessageBoxDlg: the styled modal message box every message of the console goes through.
//
//   int r = ZVMessageBoxDlg::ShowMessage(this, "提示", "文件保存失败", QDialogButtonBox::Ok,
//                                        QDialogButtonBox::Ok);
//
// ShowMessage returns the standard button that ended the box: the clicked button's code;
// QDialogButtonBox::No (0x10000) for the title bar's close button, whatever the buttons; and
// QDialogButtonBox::NoButton (0) for a dismissal without a click (Escape, a close request of
// the window system). Callers compare with Yes (only Yes confirms) or with No (only No refuses,
// so the close button refuses and Escape consents).
//
// ShowNotice shows the same box with one "确定" and returns at once, without an event loop of
// its own: for notices given from code that must go on while the operator reads them (the status
// tick). The box is modal to the operator and deletes itself when answered; the caller may keep
// the returned pointer in a QPointer to close a notice that no longer holds.
//
// Buttons stand at the right in the order Yes/Ok before No/Cancel on every desktop theme, carry
// no theme icons and read "确定" (Ok, Yes) and "取消" (Cancel, No). The default button is made
// default and takes the focus only when the box holds it; otherwise no button is default, so
// Return does not answer the box. Title and text are shown as plain text: messages carry outside
// text (service errors, account and file names) that must never be read as markup.
//
// GUI thread only.
#include "shell/ZVBaseDlg.h"

#include <QDialogButtonBox>

class QAbstractButton;
class QFrame;
class QHBoxLayout;
class QLabel;
class QPushButton;
class QVBoxLayout;

class ZVMessageBoxDlg : public ZVBaseDlg
{
    Q_OBJECT

public:
    ZVMessageBoxDlg(QWidget* parent, const QString& title, const QString& text,
                    QDialogButtonBox::StandardButtons buttons = QDialogButtonBox::Ok,
                    QDialogButtonBox::StandardButton defaultButton = QDialogButtonBox::Ok);
    ~ZVMessageBoxDlg() override;

    static int ShowMessage(QWidget* parent, const QString& title, const QString& text,
                           QDialogButtonBox::StandardButtons buttons = QDialogButtonBox::Ok,
                           QDialogButtonBox::StandardButton defaultButton = QDialogButtonBox::Ok);

    static ZVMessageBoxDlg* ShowNotice(QWidget* parent, const QString& title, const QString& text);

    void SetTitle(const QString& title);
    void SetText(const QString& text);
    void SetIcon(const QString& path);
    void SetDefaultButton(QDialogButtonBox::StandardButton button);
    QAbstractButton* ClickedButton() const { return m_pClickedButton; }
    QDialogButtonBox::StandardButton StandardButtonOf(QAbstractButton* button) const;

    // The form.
    QVBoxLayout* verticalLayout_4 = nullptr;
    QVBoxLayout* verticalLayout_3 = nullptr;
    QWidget* widget = nullptr;
    QVBoxLayout* verticalLayout = nullptr;
    QHBoxLayout* horizontalLayout = nullptr;
    QLabel* m_pTitleLabel = nullptr;
    QPushButton* m_pClosePushButton = nullptr;
    QVBoxLayout* verticalLayout_2 = nullptr;
    QHBoxLayout* horizontalLayout_2 = nullptr;
    QLabel* m_pIconLabel = nullptr;
    QLabel* m_pTextLabel = nullptr;
    QFrame* line = nullptr;
    QHBoxLayout* m_pHLayout = nullptr;

public slots:
    void onButtonClicked(QAbstractButton* button);
    void closeButtonClicked();

protected:
    bool event(QEvent* event) override;
    void changeEvent(QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void BuildForm();
    void StyleButtons();
    void SetButtonTexts();

    QDialogButtonBox* m_pButtonBox = nullptr;
    QAbstractButton* m_pClickedButton = nullptr;
    QPushButton* m_pDefaultButton = nullptr;
};
