#pragma once
// ZVPictureAndChannelSelectWidget: the picture-in-picture panel of the main window. It lists the
// layouts as template thumbnails (ZVPictureInPictureWidget), publishes the checked one to the
// programme or takes it off again with "发布" / "取消发布", and opens the template chooser (add),
// removes layouts, clears the list and opens the settings window from its title strip. A fresh
// panel offers five layouts, templates 1 to 5, the first one checked, each as the operator last
// left it (ZvKeptLayouts): what its settings window sets is kept when the window closes. Layouts
// added to the list are not kept; the panel knows which of its layouts are the five, whatever was
// added or removed before them.
//
// Publishing: the switcher state's published index, its published copy and the
// picture-in-picture-on-programme flag change here (through ZvPIPModelRules); NotifyPIPPublish
// tells the main window to put the programme on the compositor of bus 10 or back on the
// programme channel, and NotifyPIPValueChange(1) makes that compositor rebuild.
//
// Removing the published layout, or clearing the list while one is published, also takes the
// programme off the compositor (NotifyPIPPublish(false)): the programme is never left on a bus
// whose layout is gone.
//
// The look comes from "qss/default.qss" beside the program, loaded here; a missing file leaves
// the panel unstyled.
//
// GUI thread only.
#include "ui/layout/ZVPictureWidget.h"

#include <QFrame>
#include <QList>
#include <QString>

class QComboBox;
class QHBoxLayout;
class QPushButton;
class ZVButton;
class ZVPictureInPictureWidget;

class ZVPictureAndChannelSelectWidget : public QFrame
{
    Q_OBJECT

public:
    explicit ZVPictureAndChannelSelectWidget(QWidget* parent = nullptr);
    ~ZVPictureAndChannelSelectWidget() override;

    // The main window stopped its picture-in-picture output: no mark, the first layout checked.
    void ResetSelection();
    // Appends a layout of `style` to the switcher state; false outside 1..8.
    bool AddModel(PictureInPictureStyle style);
    // A channel row ("A".."E" label and channel combo) for the caller to place.
    QHBoxLayout* CreateChannelRow(const QString& role);
    // A thumbnail per layout of the switcher state, with the channel texts of their pictures.
    void RebuildThumbnails();
    static int RoleFromName(const QString& name);

    ZVPictureInPictureWidget* ModelList() const { return m_pModelList; }
    QPushButton* PublishButton() const { return m_pPublishButton; }
    // The tool button whose "type" is ZVPictureAndChannelSelectWidget_<kind>: addButton,
    // subtractButton, clearButton, setup, abSwitch, relateChannel.
    ZVButton* ToolButton(const QString& kind) const;

public slots:
    void addWidget(PictureInPictureStyle style);
    void SlotUpdatePIPModelList(int model_index);
    void SlotUpdateReleatedPIPData();
    void SlotChangeABCDEText(int selectindex, int channelType, QString str);

private slots:
    void select(PictureInPictureStyle style);
    void addItem();
    void removeItem();
    void setup();
    void removeAllItems();
    void releateChannel();
    void ABChange();
    void publishPIP();
    void SlotChannelChange(int index);
    void SlotValueChange(int, QString role, double x, double y, double xsize, double ysize, double x1, double y1,
                         double x2, double y2);

private:
    void LoadStyleSheet(const QString& name);
    // The five layouts every start offers, each as it was left.
    void AddBuiltInLayouts();
    // Keeps layout `index` for the next start when it is one of the five.
    void KeepIfBuiltIn(int index);
    QWidget* BuildTitleStrip();
    QWidget* BuildBottomStrip();
    ZVButton* MakeToolButton(const QString& kind, const QString& tip, void (ZVPictureAndChannelSelectWidget::*slot)());
    void ShowPublished(bool published);
    // Takes the programme off the compositor after its layout went away.
    void Unpublish();
    void ClearModels();
    bool IsValidModel(int index) const;

    ZVPictureInPictureWidget* m_pModelList = nullptr;
    QPushButton* m_pPublishButton = nullptr;
    ZVButton* m_pSetupButton = nullptr;
    ZVButton* m_pABButton = nullptr;
    ZVButton* m_pRelateButton = nullptr;
    QList<ZVButton*> m_toolButtons;
    QList<QComboBox*> m_channelCombos;
    // By layout index: the template of one of the five layouts every start offers, 0 for one
    // added to the list.
    QList<PictureInPictureStyle> m_builtIn;
};
