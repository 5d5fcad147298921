/*
 * A push button whose look comes from one style sheet, rebuilt by SetActiveStyle: grey when
 * inactive, and when active red for kind 0 or green for other kinds. It starts inactive, and
 * switching the look does not change the checked state.
 */
#include "shell/ZVPushButton.h"

ZVPushButton::ZVPushButton(int kind, QString text, QWidget* parent)
    : QPushButton(parent),
      m_nKind(kind),
      m_strBaseStyle(QStringLiteral("QPushButton{color:#cbcbcb;font:12pt \"宋体\";")),
      m_strFrameStyle(QStringLiteral("min-height:30px;max-height:30px;border:1px solid #434343;border-radius:3px;}")),
      m_strHoverStyle(QStringLiteral("QPushButton:hover{background-color: #737373;}"))
{
    SetActiveStyle(false);
    setText(text);
    setAutoExclusive(true);
}

ZVPushButton::~ZVPushButton() = default;

void ZVPushButton::SetActiveStyle(bool active)
{
    QString state, hover;
    if (!active) {
        state = QStringLiteral("background-color:#676767;");
        hover = m_strHoverStyle;
    } else if (m_nKind == 0) {
        state = QStringLiteral("color:#ffffff;background-color: #cc3232;");
        hover = QStringLiteral("QPushButton:hover{background-color:#a72828;}");
    } else {
        state = QStringLiteral("color:#ffffff;background-color: #509925;");
        hover = QStringLiteral("QPushButton:hover{background-color:#4c8f22;}");
    }
    // m_strBaseStyle opens a rule that m_strFrameStyle closes, so state may hold only bare
    // declarations. Its white text colour wins over the base colour by coming later.
    setStyleSheet(m_strBaseStyle + state + m_strFrameStyle + hover);
}

void ZVPushButton::SetButtonText(QString text)
{
    setText(text);
}
