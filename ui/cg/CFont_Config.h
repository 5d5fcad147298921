#pragma once
// CFont_Config: the small modal dialog in which the operator picks the on-air clock's font:
// family, point size (standard sizes up to 40), bold, italic and colour. It opens on the
// project's clock text style; "确定" checks the choice, rewrites the whole clock style of the
// project (fields other than the font take their fresh values) and keeps a copy in
// m_stFontInfo, which the clock page reads after Accepted. "取消" and the close button change
// nothing. Built by its opener for one use.
//
// GUI thread only; the project mutex is held only while the clock style is copied in or out.
#include "shell/ZVBaseDlg.h"

#include <QString>

class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;
class QWidget;

namespace FlySceneEvents {
struct CFontInfo {
    QString strFontName = QStringLiteral("Consolas");
    bool bBold = true;
    bool bItalic = false;
    int nFontSize = 12;
    QString strFontColor = QStringLiteral("#FF0000");
};
} // namespace FlySceneEvents

class CFont_Config : public ZVBaseDlg
{
    Q_OBJECT

public:
    explicit CFont_Config(QWidget* parent = nullptr);
    ~CFont_Config() override;

    // The style sheet that paints a 30 x 30 colour button in colour (also used by the
    // subtitle style dialog, which keeps its colour the same way).
    static QString ColourButtonStyle(const QString& colour);
    // The colour a button painted by ColourButtonStyle shows, as lower-case #rrggbb.
    static QString ButtonColour(const QPushButton* button);

    FlySceneEvents::CFontInfo m_stFontInfo;

    // The form.
    QWidget* CFont_ConfigDlgChildWidget = nullptr;
    QLabel* subtitleSetLabel = nullptr;
    QPushButton* CFont_ConfigClosePushButton = nullptr;
    QComboBox* m_cbFont = nullptr;
    QComboBox* m_cbFontSize = nullptr;
    QPushButton* m_bColor = nullptr;
    QCheckBox* m_chCT = nullptr;
    QCheckBox* m_chXT = nullptr;
    QPushButton* m_bSure = nullptr;
    QPushButton* m_bConcel = nullptr;

public slots:
    void onClickSaveButton();
    void onClickColorButton();

private:
    void BuildForm();
    void LoadFromProject();
};
