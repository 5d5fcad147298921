#pragma once
// ZVLocationSetDlg: the small "自定义位置设置" dialog with three sliders (horizontal position,
// vertical position, size; 0..1000 each, shown beside them as fractions). Every slider change is
// announced at once with signalChangeSize, carrying all three current values and the owner pair
// (nType, nIndex) given at construction, so an owner reacts live; there is no cancel. An owner
// creates one dialog, keeps it for its life, runs it with exec() and can put it back to a corner
// preset with SetLocation, or to a place of its own with SetPosition.
//
// GUI thread only; the signal is meant for a direct connection.
#include "core/events/InputEvents.h"
#include "shell/ZVBaseDlg.h"

#include <QMetaObject>

class QGridLayout;
class QLabel;
class QLineEdit;
class QSlider;

class ZVLocationSetDlg : public ZVBaseDlg
{
    Q_OBJECT

public:
    ZVLocationSetDlg(QWidget* parent, int nType, int nIndex, bool hideSize);
    ~ZVLocationSetDlg() override;

    // Puts the dialog to a preset: xCorner / yCorner 0 the left / top edge, 1 the right / bottom
    // edge, anything else leaves that coordinate; a size >= 0 sets the size (truncated to the
    // slider's steps), a negative one leaves it. One record goes out per coordinate set, in the
    // order x, y, size.
    void SetLocation(int xCorner, int yCorner, double size);
    // Puts all three sliders at once to x, y and size (fractions, clamped to 0..1 and rounded to
    // the slider's steps; the size stays as it is with the hide-size flag) and sends one record.
    void SetPosition(double x, double y, double size);

    double X() const { return m_dbX; }
    double Y() const { return m_dbY; }
    double Size() const { return m_dbSize; }

    // A slider value 0..1000 as the fraction shown and sent: v / 1000 at float precision.
    static double Fraction(int value);

public slots:
    void setPosXLineEditTextSlot(int value);
    void setPosYLineEditTextSlot(int value);
    void setSizeLineEditTextSlot(int value);

signals:
    void signalChangeSize(const InputEvents::CChangeSizeInfo& info);

private:
    void BuildForm();
    void AddRow(QGridLayout* grid, int row, const QString& labelName, const QString& labelText, QSlider*& slider,
                const QString& sliderName, QLineEdit*& edit, const QString& editName, QLabel** label);
    void ConnectSliders();
    void DisconnectSliders();
    void Announce();

    int m_nType;
    int m_nIndex;
    bool m_bHideSize;
    double m_dbX = 0.0;
    double m_dbY = 0.0;
    double m_dbSize = 1.0;

    QSlider* m_pPosXSlider = nullptr;
    QSlider* m_pPosYSlider = nullptr;
    QSlider* m_pSizeSlider = nullptr;
    QLineEdit* m_pPosXEdit = nullptr;
    QLineEdit* m_pPosYEdit = nullptr;
    QLineEdit* m_pSizeEdit = nullptr;
    QLabel* m_pSizeLabel = nullptr;
    QMetaObject::Connection m_xConnection;
    QMetaObject::Connection m_yConnection;
    QMetaObject::Connection m_sizeConnection;
};
