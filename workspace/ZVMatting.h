#pragma once
// ZVMatting: the keying panel. Left, the keying source preview with its tool row (keyed-channel
// menu, region tool, eyedropper, colour swatch, reset, keying parameters); right, the composite
// preview with three scene buttons, the position button and the background-channel menu.
//
// Choosing channels copies no picture: it re-routes named filters in the filter registry. The
// keyed channel's "input-K" feeds "mattingorg-8" instead of its own "player-K", "fusion-9" feeds
// "player-K", and the background's "input-B" feeds "fusion-9". K and B live in the switching
// state (ZvMainConfiguration), where the fusion compositor reads them. Links to filters that are
// not registered fail quietly, so choices made before CreateChannels only change what exists.
//
// The colour shown on the swatch (picked with the eyedropper) is the colour the keying filter keys
// out; an empty swatch keys pure green. The three scene buttons place the keyed picture over the
// background as their pictograms show -- the whole picture, two thirds of it standing at the
// left, a small picture in the bottom-right corner -- by putting the position dialog there, which
// sends the place to the fusion compositor as its own sliders do.
//
// Lifetime: the panel owns both hosts (children of the previews). Its destructor clears the
// routing as the "清空" entry does and then deletes the keying host before the fusion host, so no
// input filter is left linked to a deleted filter and "matting-8" never feeds a deleted
// compositor.
//
// GUI thread only; the registry's own mutex guards the links against the delivering threads.
#include "core/events/InputEvents.h"

class ZVLocationSetDlg;

#include <QColor>
#include <QPoint>
#include <QWidget>

class CTopWidget;
class QAction;
class QFrame;
class QMenu;
class QPushButton;
class ZVAdvancedConfig;
class ZVFusionChannel;
class ZVMattingChannel;

class ZVMatting : public QWidget
{
    Q_OBJECT

public:
    explicit ZVMatting(QWidget* parent = nullptr);
    ~ZVMatting() override;

    // Builds the keying host (index 8) and then the fusion host (index 9); once.
    void CreateChannels();
    void setSelectBoxVisible(bool visible);

    bool eventFilter(QObject* watched, QEvent* event) override;

    // For tests and the screenshot tool.
    QMenu* MattingMenu() const { return m_pMattingMenu; }
    QMenu* BackgroundMenu() const { return m_pBackgroundMenu; }
    ZVAdvancedConfig* AdvancedConfig() const { return m_pAdvancedConfig; }
    ZVLocationSetDlg* LocationDialog() const { return m_pLocationSetDlg; }
    QColor KeyColour() const { return m_keyColour; }
    CTopWidget* SelectBox() const { return m_pTopWidget; }
    QWidget* MattingPreview() const { return m_pWidgetMatting; }
    QWidget* CompoundPreview() const { return m_pWidgetCompound; }
    bool HasChannels() const { return m_pMattingChannel && m_pFusionChannel; }

public slots:
    void slotsSelectMattingChannel(QAction* action);
    void slotsSelectBackgroundChannel(QAction* action);
    void SetModeOne();
    void SetModeTwo();
    void SetModeThree();
    void setSelectRectSlot(bool flag);
    void getSelectBoxPointSlot(QPoint topLeft, QPoint bottomRight);
    void inhalerColorButtonSlot(bool flag);
    void inhalerColor();
    void setColorButtons(QString colorName);
    void advancedConfigSlot();
    void resetSlot();
    void userDefinePositionSlot();
    void slotinputChangeSize(InputEvents::CChangeSizeInfo stEvent);

private:
    void BuildForm();
    QWidget* BuildLeftColumn();
    QWidget* BuildRightColumn();
    QMenu* BuildChannelMenu(QPushButton* owner);
    QPushButton* ToolButton(QWidget* parent, const char* name, const char* icon, int iconSide,
                            const QString& tip);
    void ChooseMattingChannel(int channel);
    void ChooseBackgroundChannel(int channel);
    void ClearRouting();
    void ApplyScene(int scene);
    void PlaceSelectBox();
    bool FilterPreviewEvent(QEvent* event);

    QWidget* m_pWidgetMatting = nullptr;
    QWidget* m_pWidgetCompound = nullptr;
    QPushButton* m_pOpenSourceButton = nullptr;
    QPushButton* m_pSelectBoxButton = nullptr;
    QPushButton* m_pInhalerColorButton = nullptr;
    QPushButton* m_pColorButton = nullptr;
    QPushButton* m_pResetButton = nullptr;
    QPushButton* m_pAdvancedSetButton = nullptr;
    QPushButton* m_pSceneOneButton = nullptr;
    QPushButton* m_pSceneTwoButton = nullptr;
    QPushButton* m_pSceneThreeButton = nullptr;
    QPushButton* m_pUserDefineLocationButton = nullptr;
    QPushButton* m_pUploadBkGnd = nullptr;
    QFrame* line = nullptr;

    QMenu* m_pMattingMenu = nullptr;
    QMenu* m_pBackgroundMenu = nullptr;
    ZVLocationSetDlg* m_pLocationSetDlg = nullptr; // the keyed picture's position, child of the panel
    CTopWidget* m_pTopWidget = nullptr;
    ZVAdvancedConfig* m_pAdvancedConfig = nullptr;

    bool m_bSelectRect = false;
    bool m_bInhalerColor = false;
    QPoint m_startPoint;
    QPoint m_currentPoint;
    bool m_bMatting = false;
    QColor m_keyColour{0, 255, 0};  // what the keying filter keys out
    ZVMattingChannel* m_pMattingChannel = nullptr;
    ZVFusionChannel* m_pFusionChannel = nullptr;
};
