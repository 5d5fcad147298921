#pragma once
// ZVShadowSetDlg: the frameless form "色键-阴影设置" for the shadow a keyed subject would cast:
// five shadow types to tick (several at once) and a reset button on the left, eight adjustment
// rows of caption, slider and number field on the right. The console does not open it and reads
// none of its controls yet; sliders and fields are independent. Only the close button acts.
//
// GUI thread only.
#include "shell/ZVBaseDlg.h"

#include <array>

class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSlider;
class QVBoxLayout;

class ZVShadowSetDlg : public ZVBaseDlg
{
    Q_OBJECT

public:
    explicit ZVShadowSetDlg(QWidget* parent = nullptr);
    ~ZVShadowSetDlg() override;

    // The form. The five types are checkBox .. checkBox_5; the eight rows label/horizontalSlider/
    // lineEdit .. label_8/horizontalSlider_8/lineEdit_8, in the order of their captions.
    QWidget* shadowSetDlgChildWidget = nullptr;
    QLabel* shadowSetLabel = nullptr;
    QPushButton* shadowSetDlgClosePushButton = nullptr;
    QGroupBox* groupBox = nullptr;
    QGroupBox* groupBox_2 = nullptr;
    std::array<QCheckBox*, 5> shadowTypes{};
    QPushButton* pushButton = nullptr;
    std::array<QLabel*, 8> captions{};
    std::array<QSlider*, 8> sliders{};
    std::array<QLineEdit*, 8> fields{};

private:
    QGroupBox* BuildTypes();
    QGroupBox* BuildAdjustments();
    // Adds adjustment row `index` (0..7) with caption width `captionWidth` to `column`.
    void AddAdjustmentRow(QVBoxLayout* column, int index, const QString& text, int captionWidth);
};
