#pragma once
// ZVAdvancedConfig: the keying parameter page "高级设置". Seven rows of a slider and an edit that
// mirror each other: similarity, smoothness, spill reduction, opacity (integers) and contrast,
// luminance, gamma (slider -100..100 shown and sent as value / 100). Every slider change is sent
// at once as NotifyKeyMattingParam (row index, value) on the event bus; ResetParams puts every row
// back to its start value and then sends (8, 0). The controls are the page's only state.
//
// An edit commits only text its validator accepts; a committed value moves the slider, which
// then sends. A value the slider already has sends nothing.
//
// GUI thread only.
#include "shell/ZVBaseDlg.h"

#include <QVector>

class QGroupBox;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QSlider;
class QWidget;

class ZVAdvancedConfig : public ZVBaseDlg
{
public:
    // One parameter row (form order is top to bottom).
    struct Row {
        const char* slider;   // object names
        const char* edit;
        int busIndex;
        bool fraction;        // signed row: value / 100
        int startValue;
        QSlider* pSlider = nullptr;
        QLineEdit* pEdit = nullptr;
    };

    explicit ZVAdvancedConfig(QWidget* parent = nullptr);
    ~ZVAdvancedConfig() override;

    void ResetParams();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void BuildForm();
    QWidget* BuildTitle();
    void BuildRow(QGroupBox* box, const QString& label, Row& row, int minimum, int maximum);
    void InitControls();
    Row* RowOf(QObject* sender);
    void OnSliderValueChanged(int value);
    void OnEditFinished();

    QWidget* m_pWidgetTitle = nullptr;
    QLabel* m_pTitleLabel = nullptr;
    QPushButton* m_pCloseButton = nullptr;
    QWidget* m_pWidgetContent = nullptr;
    QVector<Row> m_rows;
};
