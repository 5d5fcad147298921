#pragma once
// ZVPushButton: a numbered channel button of the main window's programme (kind 0) or preview
// (any other kind) row. Grey while idle; while its channel is the row's active one, red on the
// programme row and green on the preview row. Auto-exclusive within its parent.
//
// GUI thread only.
#include <QPushButton>
#include <QString>

class ZVPushButton : public QPushButton
{
    Q_OBJECT

public:
    ZVPushButton(int kind, QString text, QWidget* parent = nullptr);
    ~ZVPushButton() override;

    void SetActiveStyle(bool active);
    void SetButtonText(QString text);

    int Kind() const { return m_nKind; }

private:
    int m_nKind;
    QString m_strBaseStyle;
    QString m_strFrameStyle;
    QString m_strHoverStyle;
};
