#pragma once
// ZVSubtitleSetDlg: the frameless form "字幕设置" for the look of a subtitle line (font, size
// 5..40, colour, bold and italic, position) and its scrolling (on or off, speed in pixels per
// second, loops). The console does not open it and nothing reads it yet; the colour button opens
// the colour chooser, always on white, and paints itself in the colour picked. Cancel and the
// close button close it; confirm has no action yet.
//
// GUI thread only.
#include "shell/ZVBaseDlg.h"

class QCheckBox;
class QComboBox;
class QFontComboBox;
class QFrame;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QVBoxLayout;

class ZVSubtitleSetDlg : public ZVBaseDlg
{
    Q_OBJECT

public:
    explicit ZVSubtitleSetDlg(QWidget* parent = nullptr);
    ~ZVSubtitleSetDlg() override;

    // The style sheet the colour button takes for the colour name `name` ("#rrggbb").
    static QString ColorButtonStyle(const QString& name);

    // The form.
    QWidget* subtitleSetDlgChildWidget = nullptr;
    QLabel* subtitleSetLabel = nullptr;
    QPushButton* subtitleSetDlgClosePushButton = nullptr;
    QFontComboBox* fontComboBox = nullptr;
    QComboBox* fontSizeComboBox = nullptr;
    QPushButton* selectColorPushButton = nullptr;
    QCheckBox* boldCheckBox = nullptr;
    QCheckBox* italicCheckBox = nullptr;
    QComboBox* locationComboBox = nullptr;
    QCheckBox* m_pSubtitleUseOrNotCheckBox = nullptr;
    QLineEdit* lineEdit = nullptr;
    QLabel* label_8 = nullptr;
    QLineEdit* lineEdit_3 = nullptr;
    QPushButton* subtitleSetDlgConfirmPushButton = nullptr;
    QPushButton* subtitleSetDlgCancelPushButton = nullptr;

public slots:
    void selectColorSlot();
    // Offers the font chooser; the font is not taken over (the family list picks the font).
    void selectFontSlot();

private:
    void BuildFontRows(QVBoxLayout* body);
    void BuildAnimationRows(QVBoxLayout* body);
    void BuildButtons(QVBoxLayout* into);
    QLabel* Caption(const char* name, const QString& text);
    QCheckBox* Check(const char* name, const QString& text);
    QFrame* Line(const char* name);
    // The speed or loop field with the look that joins it to a unit on its right.
    QLineEdit* JoinedField(const char* name);
};
