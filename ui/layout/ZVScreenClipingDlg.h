#pragma once
// ZVScreenClipingDlg: the crop dialog "通道设置" of a live-channel CG layer. It edits which input
// channel the layer shows (1 to 12), the resolution of that channel's picture (1 to 8192 each
// way) and the rectangle of the picture the layer shows, drawn with the mouse on a placeholder
// of exactly that resolution or typed. Only "应用" writes to the channel layer (the rectangle is
// clipped to the picture first); each showing reloads from the layer, so what was typed or drawn
// and not applied is dropped. The layer window resizes itself to the applied rectangle on
// accepted().
//
// GUI thread only; the layer guards its settings against the CG renderer's thread.
#include "shell/ZVCGBaseDlg.h"

#include <QRect>

class QComboBox;
class QGroupBox;
class QHBoxLayout;
class QLineEdit;
class QPushButton;
class QScrollArea;
class ZVCGChannel;
class ZVPaintWidget;

class ZVScreenClipingDlg : public ZVCGBaseDlg
{
    Q_OBJECT

public:
    // Largest side of a channel resolution: beyond it the placeholder picture would not fit
    // in memory.
    static constexpr int kLargestSide = 8192;

    ZVScreenClipingDlg(ZVCGChannel* item, QWidget* parent = nullptr);
    ~ZVScreenClipingDlg() override;

    QRect GetClipRect() const { return m_clipRect; }
    void InitFromChannel();
    ZVPaintWidget* PaintWidget() const { return m_pPaintWidget; }

    // The form.
    QWidget* m_pTitleBar = nullptr;
    QPushButton* m_pClose = nullptr;
    QScrollArea* scrollArea = nullptr;
    QHBoxLayout* m_pSelectArea = nullptr;
    QComboBox* m_uiChannelcomboBox = nullptr;
    QLineEdit* m_uiResolutionW = nullptr;
    QLineEdit* m_uiResolutionH = nullptr;
    QGroupBox* m_uiClipingGroup = nullptr;
    QLineEdit* m_uiX = nullptr;
    QLineEdit* m_uiY = nullptr;
    QLineEdit* m_uiWidth = nullptr;
    QLineEdit* m_uiHeight = nullptr;
    QPushButton* m_uiClipingReset = nullptr;
    QPushButton* m_pCancel = nullptr;
    QPushButton* m_pApply = nullptr;

signals:
    void signalEditPos(int x, int y);
    void signalEditWidthAndHeight(int iw, int ih);

public slots:
    void slotApply();
    void slotClippintRect(const QRect& rect);
    void slotEditX();
    void slotEditY();
    void slotEditWidth();
    void slotEditHeight();
    void slotResolution();
    void slotStartCliping(bool checked);

protected:
    void showEvent(QShowEvent* event) override;

private:
    void BuildForm();
    QWidget* BuildSidePanel();
    void EnableCropEdits(bool enabled);
    void EmitPos();
    void EmitSize();

    ZVCGChannel* m_pChannelItem;
    ZVPaintWidget* m_pPaintWidget = nullptr;
    QRect m_clipRect;
};
