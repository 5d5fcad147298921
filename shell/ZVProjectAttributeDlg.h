#pragma once
// ZVProjectAttributeDlg: read-only view of the open project's picture size, aspect ratio, frame
// rate, scan mode, audio format and file path. Every value is read once, in the constructor, from
// the process-wide project model; nothing is edited or returned.
//
// GUI thread only.
#include "shell/ZVBaseDlg.h"

class QLabel;
class QPlainTextEdit;

class ZVProjectAttributeDlg : public ZVBaseDlg
{
    Q_OBJECT

public:
    explicit ZVProjectAttributeDlg(QWidget* parent = nullptr);

    // "W : H" reduced by their greatest common divisor; "1:1" when either is not positive.
    static QString AspectText(int width, int height);

    QLabel* m_labmedia = nullptr;
    QLabel* m_labratio = nullptr;
    QLabel* m_labfps = nullptr;
    QLabel* m_labcxsx = nullptr;
    QLabel* m_labaudio = nullptr;
    QPlainTextEdit* m_filenameplainTextEdit = nullptr;

public slots:
    void SlotSure();

private:
    void BuildForm();
};
