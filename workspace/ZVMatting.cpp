/*
 * Panel that puts one input channel, with its key colour removed, over another input as
 * background. The two channel menus end in ChooseMattingChannel and ChooseBackgroundChannel, which
 * rewire links in ZvTotalFilterMap and keep the chosen numbers in the main configuration, where -1
 * stands for none. While a channel is keyed, its player is fed by the fusion filter instead of its
 * own input, and ClearRouting undoes that. The two channel hosts come from CreateChannels, not
 * from the constructor, so other methods test them for null. Scenes and the position dialog share
 * one path to the EventManager, and mouse work on the left preview passes through eventFilter.
 */
#include "workspace/ZVMatting.h"

#include "config/ZvMainConfiguration.h"
#include "core/EventManager.h"
#include "core/ZvLogging.h"
#include "framework/ZvTotalFilterMap.h"
#include "ui/cg/ZVAdvancedConfig.h"
#include "ui/layout/CTopWidget.h"
#include "ui/layout/ZVLocationSetDlg.h"
#include "workspace/ZVFusionChannel.h"
#include "workspace/ZVMattingChannel.h"

#include <QAction>
#include <QApplication>
#include <QCursor>
#include <QDebug>
#include <QFrame>
#include <QHBoxLayout>
#include <QMenu>
#include <QMouseEvent>
#include <QPixmap>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

namespace {

// These four strings are the filter names used as link ends; together with a number each one
// identifies a filter in ZvTotalFilterMap.
const QString kInput = QStringLiteral("input");
const QString kPlayer = QStringLiteral("player");
const QString kOrg = QStringLiteral("mattingorg");
const QString kFusion = QStringLiteral("fusion");
// The keying and fusion hosts are built with these numbers and the links use the same ones, so the
// two uses must stay equal. The menus offer channels 1 to 4, which do not collide with them.
const int kKeyingNumber = 8;
const int kFusionNumber = 9;
const QString kChannelPrefix = QStringLiteral("通道");
const QString kClear = QStringLiteral("清空");
const char* const kResources = ":/ZVCorvanta/Resources/";
const QColor kDefaultKey(0, 255, 0);

// Where each scene puts the keyed picture (x, y and size as fractions, as the position dialog
// sends them): the whole picture; two thirds of it standing at the left; a small picture in the
// bottom-right corner.
struct Scene {
    double x, y, size;
};
const Scene kScenes[3] = {{0.0, 0.0, 1.0}, {0.05, 0.35, 0.65}, {0.6, 0.6, 0.4}};

// Links A to B (B joins A's next filters); names that are not registered fail quietly.
void Link(const QString& a, int ia, const QString& b, int ib)
{
    // A negative number means that no channel is chosen. Ignoring it here lets callers pass the
    // stored indices without testing them first.
    if (ia >= 0 && ib >= 0)
        ZvTotalFilterMap::GetInstance()->AddFilterNext(a, ia, b, ib);
}

void Unlink(const QString& a, int ia, const QString& b, int ib)
{
    // Same guard as in Link: with a stored index of -1 nothing is removed.
    if (ia >= 0 && ib >= 0)
        ZvTotalFilterMap::GetInstance()->RemoveFilterNext(a, ia, b, ib);
}

// The channel number of a menu entry "通道N"; -1 for any other entry.
int ChannelOf(const QAction* action)
{
    // A null action gives an empty text, which fails the prefix test and so returns -1.
    const QString text = action ? action->text() : QString();
    if (!text.startsWith(kChannelPrefix))
        return -1;
    bool ok = false;
    // "通道3" leaves "3" after the prefix and gives 3; the prefix with no number behind it fails to
    // convert and gives -1.
    const int n = text.mid(kChannelPrefix.size()).toInt(&ok);
    return ok ? n : -1;
}

const char* const kToolStyle =
    "QPushButton{color:#cbcbcb;font:15px \"宋体\";border:1px solid #262626;background-color:#676767;}"
    "QPushButton:hover{background-color:#737373;}"
    "QPushButton:pressed,QPushButton:checked{background-color:#3a3a3a;}"
    "QPushButton::menu-indicator{image:none;width:0px;}";
// The tool buttons stand in pairs; only the outer corners of a pair are rounded.
const char* const kLeftOfPair = "QPushButton{border-top-left-radius:3px;border-bottom-left-radius:3px;}";
// Holds corner radii alone, so it is meant to be appended to kToolStyle, whose colours and borders
// then stay in force.
const char* const kRightOfPair = "QPushButton{border-top-right-radius:3px;border-bottom-right-radius:3px;}";
const char* const kMenuStyle =
    "QMenu{border:1px solid #BABABA;background-color:#E7E7E7;}"
    "QMenu::item{height:25px;font:14px \"微软雅黑\";padding:2px 25px;color:#333333;}"
    "QMenu::item:selected{color:#ffffff;background-color:#FF6927;}";

} // namespace

// BuildForm must come first: the menus attach to its buttons, the connections need its widgets,
// and the selection box takes the left preview as its target.
ZVMatting::ZVMatting(QWidget* parent) : QWidget(parent)
{
    BuildForm();
    m_pMattingMenu = BuildChannelMenu(m_pOpenSourceButton);
    connect(m_pMattingMenu, &QMenu::triggered, this, &ZVMatting::slotsSelectMattingChannel);
    m_pBackgroundMenu = BuildChannelMenu(m_pUploadBkGnd);
    connect(m_pBackgroundMenu, &QMenu::triggered, this, &ZVMatting::slotsSelectBackgroundChannel);

    connect(m_pSceneOneButton, &QPushButton::clicked, this, &ZVMatting::SetModeOne);
    connect(m_pSceneTwoButton, &QPushButton::clicked, this, &ZVMatting::SetModeTwo);
    connect(m_pSceneThreeButton, &QPushButton::clicked, this, &ZVMatting::SetModeThree);
    // The clicked signal carries the button's checked state, which arrives as the flag of this
    // slot and of inhalerColorButtonSlot.
    connect(m_pSelectBoxButton, &QPushButton::clicked, this, &ZVMatting::setSelectRectSlot);
    connect(m_pInhalerColorButton, &QPushButton::clicked, this, &ZVMatting::inhalerColorButtonSlot);

    m_pTopWidget = new CTopWidget(m_pWidgetMatting, parent);
    connect(m_pTopWidget, &CTopWidget::selectBoxPoint, this, &ZVMatting::getSelectBoxPointSlot);
    // With no size the box covers nothing until PlaceSelectBox gives it a geometry during a drag.
    m_pTopWidget->resize(0, 0);
    m_pTopWidget->show();

    m_pAdvancedConfig = new ZVAdvancedConfig(this);
    connect(m_pAdvancedSetButton, &QPushButton::clicked, this, &ZVMatting::advancedConfigSlot);
    connect(m_pResetButton, &QPushButton::clicked, this, &ZVMatting::resetSlot);
    // The 9 equals kFusionNumber, the one nType that slotinputChangeSize passes on.
    m_pLocationSetDlg = new ZVLocationSetDlg(this, 9, -1, false);
    connect(m_pLocationSetDlg, &ZVLocationSetDlg::signalChangeSize, this, &ZVMatting::slotinputChangeSize);
    connect(m_pUserDefineLocationButton, &QPushButton::clicked, this, &ZVMatting::userDefinePositionSlot);

    // The filter sees the events of both previews, but eventFilter gives special treatment to
    // those of the left one alone.
    m_pWidgetMatting->installEventFilter(this);
    m_pWidgetCompound->installEventFilter(this);
}

// ClearRouting runs while both hosts still exist, because it also clears their pictures. The hosts
// are deleted here, before the QWidget destructor removes the preview widgets they were given.
ZVMatting::~ZVMatting()
{
    // No input may keep a link into a host's filter; the keying host feeds the fusion host, so it
    // goes first.
    ClearRouting();
    delete m_pMattingChannel;
    m_pMattingChannel = nullptr;
    delete m_pFusionChannel;
    m_pFusionChannel = nullptr;
    // The selection box belongs to the panel's parent; it must not outlive its target.
    delete m_pTopWidget;
}

// May be called again: a host that already exists is kept. Until the first call the routing can
// already be chosen, but there is no host to show a picture.
void ZVMatting::CreateChannels()
{
    if (!m_pMattingChannel) {
        m_pMattingChannel = new ZVMattingChannel(kKeyingNumber, m_pWidgetMatting);
        // Hands over a colour picked before the host existed; later changes go through
        // setColorButtons.
        m_pMattingChannel->SetKeyColour(m_keyColour);
    }
    if (!m_pFusionChannel)
        m_pFusionChannel = new ZVFusionChannel(kFusionNumber, m_pWidgetCompound);
}

// The box is not a child of this panel, so hiding or showing the panel does not carry over to it.
void ZVMatting::setSelectBoxVisible(bool visible)
{
    m_pTopWidget->setVisible(visible);
}

void ZVMatting::BuildForm()
{
    if (objectName().isEmpty())
        setObjectName(QStringLiteral("ZVMatting"));
    setWindowTitle(QStringLiteral("ZVMatting"));
    resize(965, 332);
    // A QWidget subclass without its own painting needs this attribute before Qt draws a style
    // sheet background for it.
    setAttribute(Qt::WA_StyledBackground, true);
    setStyleSheet(QStringLiteral("QWidget#ZVMatting,QWidget#widget,QWidget#widget_3{background-color:#343434;}"));

    auto* row = new QHBoxLayout(this);
    row->setSpacing(6);
    row->setContentsMargins(11, 11, 11, 11);
    row->addWidget(BuildLeftColumn());
    row->addSpacerItem(new QSpacerItem(45, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    line = new QFrame(this);
    line->setObjectName(QStringLiteral("line"));
    line->setFrameShape(QFrame::VLine);
    line->setFrameShadow(QFrame::Sunken);
    row->addWidget(line);
    row->addSpacerItem(new QSpacerItem(45, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    row->addWidget(BuildRightColumn());
}

// Returns the button with the common style set. Callers that want rounded corners append to that
// sheet, since setStyleSheet replaces the whole text.
QPushButton* ZVMatting::ToolButton(QWidget* parent, const char* name, const char* icon, int iconSide,
                                   const QString& tip)
{
    auto* b = new QPushButton(parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setMinimumSize(64, 32);
    b->setIcon(QIcon(QString::fromLatin1(kResources) + QString::fromLatin1(icon)));
    b->setIconSize(QSize(iconSide, iconSide));
    b->setToolTip(tip);
    b->setStyleSheet(QString::fromUtf8(kToolStyle));
    return b;
}

// A 410 x 252 frame with a 406 x 248 black preview inside.
static QWidget* PreviewFrame(QWidget* panel, const char* frameName, const char* previewName, QWidget** preview)
{
    auto* frame = new QWidget(panel);
    frame->setObjectName(QString::fromLatin1(frameName));
    // The border takes 2 pixels on each side: 410 - 4 = 406 and 252 - 4 = 248, exactly the
    // preview's fixed size. The layout margins of 2 below keep the preview off the border, so
    // these numbers must change together.
    frame->setFixedSize(410, 252);
    frame->setAttribute(Qt::WA_StyledBackground, true);
    // The frame's own name is put into the selector, so the border does not spread to the preview
    // inside.
    frame->setStyleSheet(QStringLiteral("QWidget#%1{border:2px solid #535353;background-color:#343434;}")
                             .arg(QString::fromLatin1(frameName)));
    auto* column = new QVBoxLayout(frame);
    column->setSpacing(0);
    column->setContentsMargins(2, 2, 2, 2);
    *preview = new QWidget(frame);
    (*preview)->setObjectName(QString::fromLatin1(previewName));
    (*preview)->setFixedSize(406, 248);
    (*preview)->setAttribute(Qt::WA_StyledBackground, true);
    (*preview)->setStyleSheet(QStringLiteral("background-color:black;"));
    column->addWidget(*preview);
    return frame;
}

QWidget* ZVMatting::BuildLeftColumn()
{
    // The frame and the tool row are created with the panel as parent, but adding them to this
    // holder's layout makes the holder their parent.
    auto* holder = new QWidget(this);
    auto* column = new QVBoxLayout(holder);
    column->setSpacing(6);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(PreviewFrame(this, "widget_2", "m_pWidgetMatting", &m_pWidgetMatting));

    auto* tools = new QWidget(this);
    tools->setObjectName(QStringLiteral("widget"));
    // Same width as the preview frame above, so the tools do not reach past it.
    tools->setMaximumWidth(410);
    auto* row = new QHBoxLayout(tools);
    row->setSpacing(6);
    // Drops the side margins but keeps the top and bottom margins that the style gave the new
    // layout.
    row->setContentsMargins(0, row->contentsMargins().top(), 0, row->contentsMargins().bottom());

    m_pOpenSourceButton = new QPushButton(tools);
    m_pOpenSourceButton->setObjectName(QStringLiteral("m_pOpenSourceButton"));
    m_pOpenSourceButton->setFixedSize(32, 32);
    m_pOpenSourceButton->setIcon(QIcon(QString::fromLatin1(kResources) + "channel_open_source_icon_normal.png"));
    m_pOpenSourceButton->setIconSize(QSize(26, 26));
    m_pOpenSourceButton->setStyleSheet(QString::fromUtf8(kToolStyle) +
                                       QStringLiteral("QPushButton{border-radius:3px;}"));
    row->addWidget(m_pOpenSourceButton);

    auto* pair = new QHBoxLayout;
    pair->setSpacing(0);
    m_pSelectBoxButton = ToolButton(tools, "m_pSelectBoxButton", "select_box.png", 18, QStringLiteral("区域选择"));
    m_pInhalerColorButton = ToolButton(tools, "m_pInhalerColorButton", "inhaler_color.png", 22, QStringLiteral("吸色"));
    // Auto-exclusive buttons with the same parent form one group, so checking one unchecks the
    // other. Neither is checked at the start, and once one is, a click on it cannot uncheck it.
    for (QPushButton* b : {m_pSelectBoxButton, m_pInhalerColorButton}) {
        b->setCheckable(true);
        b->setAutoExclusive(true);
        pair->addWidget(b);
    }
    m_pSelectBoxButton->setStyleSheet(m_pSelectBoxButton->styleSheet() + QLatin1String(kLeftOfPair));
    m_pInhalerColorButton->setStyleSheet(m_pInhalerColorButton->styleSheet() + QLatin1String(kRightOfPair));
    row->addLayout(pair);

    m_pColorButton = new QPushButton(tools);
    m_pColorButton->setObjectName(QStringLiteral("m_pColorButton"));
    m_pColorButton->setFixedSize(48, 32);
    m_pColorButton->setStyleSheet(QStringLiteral("QPushButton{border:1px solid #626262;}"));
    row->addWidget(m_pColorButton);
    row->addSpacerItem(new QSpacerItem(165, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));

    auto* pair2 = new QHBoxLayout;
    pair2->setSpacing(0);
    m_pResetButton = ToolButton(tools, "m_pResetButton", "reset1.png", 22, QStringLiteral("重置"));
    m_pAdvancedSetButton = ToolButton(tools, "m_pAdvancedSetButton", "studio83.png", 22, QStringLiteral("高级设置"));
    pair2->addWidget(m_pResetButton);
    pair2->addWidget(m_pAdvancedSetButton);
    m_pResetButton->setStyleSheet(m_pResetButton->styleSheet() + QLatin1String(kLeftOfPair));
    m_pAdvancedSetButton->setStyleSheet(m_pAdvancedSetButton->styleSheet() + QLatin1String(kRightOfPair));
    row->addLayout(pair2);
    column->addWidget(tools);
    return holder;
}

QWidget* ZVMatting::BuildRightColumn()
{
    auto* holder = new QWidget(this);
    auto* column = new QVBoxLayout(holder);
    column->setSpacing(6);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(PreviewFrame(this, "widget_4", "m_pWidgetCompound", &m_pWidgetCompound));

    auto* tools = new QWidget(this);
    tools->setObjectName(QStringLiteral("widget_3"));
    auto* row = new QHBoxLayout(tools);
    row->setSpacing(6);
    row->setContentsMargins(0, 0, 0, 0);

    auto* scenes = new QWidget(tools);
    scenes->setObjectName(QStringLiteral("widget_5"));
    scenes->setFixedHeight(32);
    scenes->setAttribute(Qt::WA_StyledBackground, true);
    scenes->setStyleSheet(
        QStringLiteral("QWidget#widget_5{border:1px solid #262626;border-radius:3px;background-color:#595959;}"));
    auto* sceneRow = new QHBoxLayout(scenes);
    sceneRow->setSpacing(6);
    sceneRow->setContentsMargins(4, 0, 4, 0);
    // Each entry holds the object name, the normal image and the checked image.
    const char* const images[3][3] = {{"m_pSceneOneButton", "model1_normal.png", "model1_ckecked.png"},
                                      {"m_pSceneTwoButton", "model2_mormal.png", "model2_checked.png"},
                                      {"m_pSceneThreeButton", "model3_normal.png", "model3_checked.png"}};
    // Addresses of the members, so that the loop can store each new button in its own field.
    QPushButton** buttons[3] = {&m_pSceneOneButton, &m_pSceneTwoButton, &m_pSceneThreeButton};
    // The buttons share the parent "scenes" and so form an exclusive group of their own, apart
    // from the tool buttons on the left.
    for (int i = 0; i < 3; ++i) {
        auto* b = new QPushButton(scenes);
        b->setObjectName(QString::fromLatin1(images[i][0]));
        b->setFixedSize(31, 22);
        b->setCheckable(true);
        b->setAutoExclusive(true);
        // The three-argument arg call fills %1, %2 and %3 in one pass, and %1, the resource
        // folder, appears in both rules.
        b->setStyleSheet(QStringLiteral("QPushButton{border:none;border-image:url(%1%2);}"
                                        "QPushButton:checked{border-image:url(%1%3);}")
                             .arg(QString::fromLatin1(kResources), QString::fromLatin1(images[i][1]),
                                  QString::fromLatin1(images[i][2])));
        sceneRow->addWidget(b);
        *buttons[i] = b;
    }
    // setChecked emits no clicked signal, so this marks the first scene without running ApplyScene
    // or sending a position.
    m_pSceneOneButton->setChecked(true);
    row->addWidget(scenes);

    const QString wideStyle = QStringLiteral(
        "QPushButton{color:rgb(203,203,203);font:12pt \"宋体\";background-color:rgb(103,103,103);"
        "border:1px solid #262626;border-left:none;border-radius:3px;}"
        "QPushButton:hover{background-color:rgb(115,115,115);}"
        "QPushButton:pressed{background-color:rgb(58,58,58);}"
        "QPushButton::menu-indicator{image:none;width:0px;}");
    m_pUserDefineLocationButton = new QPushButton(QStringLiteral("位置调整"), tools);
    m_pUserDefineLocationButton->setObjectName(QStringLiteral("m_pUserDefineLocationButton"));
    m_pUserDefineLocationButton->setToolTip(QStringLiteral("自定义"));
    m_pUserDefineLocationButton->setMinimumSize(120, 32);
    m_pUserDefineLocationButton->setMaximumHeight(32);
    m_pUserDefineLocationButton->setIcon(QIcon(QString::fromLatin1(kResources) + "sudio_define_position.png"));
    m_pUserDefineLocationButton->setIconSize(QSize(20, 20));
    m_pUserDefineLocationButton->setStyleSheet(wideStyle);
    row->addWidget(m_pUserDefineLocationButton);
    row->addSpacerItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));

    m_pUploadBkGnd = new QPushButton(QStringLiteral("选取背景"), tools);
    m_pUploadBkGnd->setObjectName(QStringLiteral("m_pUploadBkGnd"));
    m_pUploadBkGnd->setMinimumSize(120, 32);
    m_pUploadBkGnd->setMaximumHeight(32);
    m_pUploadBkGnd->setIcon(QIcon(QString::fromLatin1(kResources) + "background.png"));
    m_pUploadBkGnd->setIconSize(QSize(22, 22));
    m_pUploadBkGnd->setStyleSheet(wideStyle);
    row->addWidget(m_pUploadBkGnd);
    column->addWidget(tools);
    return holder;
}

// The entries carry no data; the slots recognise them by their text, through ChannelOf and the
// comparison with kClear. A changed or translated text must therefore change in both places. The
// owner button is the menu's parent and deletes it.
QMenu* ZVMatting::BuildChannelMenu(QPushButton* owner)
{
    auto* menu = new QMenu(owner);
    menu->setStyleSheet(QString::fromUtf8(kMenuStyle));
    for (int n = 1; n <= 4; ++n)
        menu->addAction(kChannelPrefix + QString::number(n));
    menu->addAction(kClear);
    owner->setMenu(menu);
    return menu;
}

void ZVMatting::slotsSelectMattingChannel(QAction* action)
{
    // Tested before the number, since ChannelOf returns -1 for this entry and the choice would be
    // dropped.
    if (action && action->text() == kClear) {
        ClearRouting();
        return;
    }
    const int channel = ChannelOf(action);
    if (channel >= 0)
        ChooseMattingChannel(channel);
}

void ZVMatting::slotsSelectBackgroundChannel(QAction* action)
{
    // "清空" in this menu does nothing; the keyed channel's "清空" drops the background too.
    const int channel = ChannelOf(action);
    if (channel >= 0)
        ChooseBackgroundChannel(channel);
}

// Going from channel 1 to 3, player 1 loses the fusion picture and gets input 1 back, and input 1
// leaves the keying filter. Then input 3 moves from player 3 to the keying filter, and fusion
// feeds player 3. Without a configuration nothing changes.
void ZVMatting::ChooseMattingChannel(int channel)
{
    if (!main_configuration())
        return;
    ZvMainConfiguration& cfg = *main_configuration();
    const int previous = cfg.m_iKeyingIndex.load();
    // Skipped for the first choice, where previous is -1, and when the same channel is chosen
    // again, whose player must stay on the fusion picture.
    if (previous != -1 && previous != channel) {
        Unlink(kFusion, kFusionNumber, kPlayer, previous);
        Link(kInput, previous, kPlayer, previous);
    }
    Unlink(kInput, previous, kOrg, kKeyingNumber);
    cfg.m_iKeyingIndex.store(channel);
    // The player is to show the fusion result, so its direct link from the input goes before the
    // fusion link is added.
    Unlink(kInput, channel, kPlayer, channel);
    Link(kInput, channel, kOrg, kKeyingNumber);
    Link(kFusion, kFusionNumber, kPlayer, channel);
    // From here on ChooseBackgroundChannel keeps its choice, until ClearRouting resets the flag.
    m_bMatting = true;
}

void ZVMatting::ChooseBackgroundChannel(int channel)
{
    if (!main_configuration())
        return;
    ZvMainConfiguration& cfg = *main_configuration();
    // The old background goes first, so fusion does not keep two of them: from 2 to 4, input 2 is
    // unlinked before input 4 is linked. The link from an input to its own player is not touched
    // here.
    Unlink(kInput, cfg.m_iBackgroundIndex.load(), kFusion, kFusionNumber);
    if (!m_bMatting)
        return; // without a keyed channel the choice is not kept
    cfg.m_iBackgroundIndex.store(channel);
    Link(kInput, channel, kFusion, kFusionNumber);
}

// Returns the routing to the state with no keyed channel. With 3 keyed over 2, the links fusion to
// player 3, input 3 to keying and input 2 to fusion are removed, and input 3 feeds player 3 again.
// A second call finds -1 in both indices and changes no links.
void ZVMatting::ClearRouting()
{
    m_bMatting = false;
    if (ZvMainConfiguration* cfg = main_configuration()) {
        // Both numbers are read before -1 is stored, because the links to remove are found by
        // them.
        const int keyed = cfg->m_iKeyingIndex.load();
        const int background = cfg->m_iBackgroundIndex.load();
        Unlink(kFusion, kFusionNumber, kPlayer, keyed);
        Unlink(kInput, keyed, kOrg, kKeyingNumber);
        Unlink(kInput, background, kFusion, kFusionNumber);
        Link(kInput, keyed, kPlayer, keyed);
        cfg->m_iKeyingIndex.store(-1);
        cfg->m_iBackgroundIndex.store(-1);
    }
    // The pictures are cleared even when there is no configuration, after the links that fed them
    // are gone.
    if (m_pMattingChannel)
        m_pMattingChannel->ClearPicture();
    if (m_pFusionChannel)
        m_pFusionChannel->ClearPicture();
}

void ZVMatting::SetModeOne()
{
    ApplyScene(0);
}

void ZVMatting::SetModeTwo()
{
    ApplyScene(1);
}

void ZVMatting::SetModeThree()
{
    ApplyScene(2);
}

// The index goes straight into two arrays of three, so it must be 0, 1 or 2; the three mode slots
// pass just these.
void ZVMatting::ApplyScene(int scene)
{
    QPushButton* const buttons[3] = {m_pSceneOneButton, m_pSceneTwoButton, m_pSceneThreeButton};
    // Keeps the buttons in step when a mode slot is called without a click. It emits no clicked
    // signal, so the slot is not entered again.
    buttons[scene]->setChecked(true);
    // Through the position dialog, so its sliders show the scene's place and a later adjustment
    // starts from it; its record reaches the bus through slotinputChangeSize.
    m_pLocationSetDlg->SetPosition(kScenes[scene].x, kScenes[scene].y, kScenes[scene].size);
}

void ZVMatting::setSelectRectSlot(bool flag)
{
    m_bSelectRect = flag;
    // Drawing a box and picking a colour exclude each other, so the box widget leaves picking mode
    // and the dropper cursor set on Enter is removed.
    if (flag) {
        m_pTopWidget->setInhalerColorFlag(false);
        m_pWidgetMatting->unsetCursor();
    }
}

void ZVMatting::getSelectBoxPointSlot(QPoint topLeft, QPoint bottomRight)
{
    ZVLOG_WARNING("position x1 = %d, y1 = %d, x2 = %d, y2 = %d", topLeft.x(), topLeft.y(), bottomRight.x(),
                  bottomRight.y());
}

void ZVMatting::inhalerColorButtonSlot(bool flag)
{
    // The flag goes to the box widget as well as to this panel, whose own copy decides whether a
    // press on the preview picks a colour.
    m_pTopWidget->setInhalerColorFlag(flag);
    m_bInhalerColor = flag;
    if (!flag)
        m_pWidgetMatting->unsetCursor();
}

// Reads the colour from the screen under the pointer, not from the video frame, so it is the
// colour as displayed. If there is no screen or no valid pixel, the key colour stays as it was.
void ZVMatting::inhalerColor()
{
    const QPoint at = QCursor::pos();
    QScreen* screen = QGuiApplication::screenAt(at);
    if (!screen)
        return;
    // grabWindow with window 0 counts from the screen's own corner. On a screen that begins at x =
    // 1920, a pointer at 2000 becomes 80.
    const QImage image = screen->grabWindow(0, at.x() - screen->geometry().x(), at.y() - screen->geometry().y(), 1, 1)
                             .toImage();
    if (image.isNull() || !image.valid(0, 0))
        return;
    const QColor colour = image.pixelColor(0, 0);
    if (!colour.isValid())
        return;
    qDebug() << "picked colour" << colour.name() << colour.red() << colour.green() << colour.blue();
    setColorButtons(colour.name());
}

void ZVMatting::setColorButtons(QString colorName)
{
    if (colorName.isEmpty())
        m_pColorButton->setStyleSheet(QStringLiteral("QPushButton{border: 1px solid #434343;}"));
    else
        m_pColorButton->setStyleSheet(QStringLiteral("QPushButton{background:") + colorName + QStringLiteral(";}"));
    // The swatch's colour is the one keyed out; a cleared swatch keys green again. A name that is
    // no colour leaves the key as it was.
    const QColor colour = colorName.isEmpty() ? kDefaultKey : QColor(colorName);
    if (!colour.isValid())
        return;
    // Kept even while there is no keying host; CreateChannels passes it on later.
    m_keyColour = colour;
    if (m_pMattingChannel)
        m_pMattingChannel->SetKeyColour(m_keyColour);
}

void ZVMatting::advancedConfigSlot()
{
    // Not modal, so the panel stays usable; raise brings the window forward if it was already
    // open.
    m_pAdvancedConfig->show();
    m_pAdvancedConfig->raise();
}

// Resets the key colour, the advanced parameters and the selection box. The chosen channels and
// the scene stay as they are.
void ZVMatting::resetSlot()
{
    setColorButtons(QString());
    m_pAdvancedConfig->ResetParams();
    m_pTopWidget->resize(0, 0);
    m_bSelectRect = false;
}

void ZVMatting::userDefinePositionSlot()
{
    // Modal, but its position records still reach slotinputChangeSize while it is open, since the
    // nested event loop of exec runs on the same connection.
    m_pLocationSetDlg->exec();
}

// Receives records from the position dialog, whether a scene or the operator caused them, and
// emits them again on the shared EventManager. Records with another nType are dropped.
void ZVMatting::slotinputChangeSize(InputEvents::CChangeSizeInfo stEvent)
{
    if (stEvent.nType == kFusionNumber)
        emit EventManager::instance()->inputChangeSize(stEvent);
}

bool ZVMatting::eventFilter(QObject* watched, QEvent* event)
{
    // Returning true ends the event here, so the preview widget itself does not receive it.
    if (watched == m_pWidgetMatting && FilterPreviewEvent(event))
        return true;
    return QWidget::eventFilter(watched, event);
}

bool ZVMatting::FilterPreviewEvent(QEvent* event)
{
    switch (event->type()) {
    case QEvent::MouseButtonPress:
        // Remembered as the fixed corner of a possible drag; PlaceSelectBox measures from it.
        m_startPoint = static_cast<QMouseEvent*>(event)->pos();
        if (m_bInhalerColor)
            inhalerColor();
        return true;
    case QEvent::MouseMove: {
        auto* move = static_cast<QMouseEvent*>(event);
        // Moves without a pressed button are no drag and go on to the preview.
        if (move->buttons() == Qt::NoButton)
            return false;
        m_currentPoint = move->pos();
        if (m_bSelectRect)
            PlaceSelectBox();
        return true;
    }
    case QEvent::MouseButtonRelease:
        return true;
    case QEvent::Enter:
        // While box selection is active the pointer keeps its normal shape, so Enter and Leave
        // pass through unchanged.
        if (m_pSelectBoxButton->isChecked())
            return false;
        m_pWidgetMatting->setCursor(QCursor(QPixmap(QStringLiteral(":/ZVCorvanta/Resources/inhaler1.png")), 0, 16));
        return true;
    case QEvent::Leave:
        if (m_pSelectBoxButton->isChecked())
            return false;
        // A Leave event can also come while the pointer is still over the preview, for example
        // when another window covers that spot; the cursor is then kept.
        if (!m_pWidgetMatting->rect().contains(m_pWidgetMatting->mapFromGlobal(QCursor::pos())))
            m_pWidgetMatting->unsetCursor();
        return true;
    default:
        return false;
    }
}

// Spans the box between the press point and the current point, in whichever direction the drag
// goes.
void ZVMatting::PlaceSelectBox()
{
    const QRect area = m_pWidgetMatting->rect();
    // Holds the box inside the preview when the pointer is dragged out of it. The preview is 406
    // wide and QRect::right is the last pixel, so x = 500 becomes 405.
    m_currentPoint.setX(qBound(area.left(), m_currentPoint.x(), area.right()));
    m_currentPoint.setY(qBound(area.top(), m_currentPoint.y(), area.bottom()));
    // A drag with no width or no height leaves the earlier geometry in place.
    if (m_currentPoint.x() != m_startPoint.x() && m_currentPoint.y() != m_startPoint.y()) {
        // Sorts the corners, since the drag may run up or to the left. From (300, 50) to (405, 20)
        // the corners are (300, 20) and (405, 50); QRect includes both, so the box is 106 by 31.
        const QPoint a(qMin(m_startPoint.x(), m_currentPoint.x()), qMin(m_startPoint.y(), m_currentPoint.y()));
        const QPoint b(qMax(m_startPoint.x(), m_currentPoint.x()), qMax(m_startPoint.y(), m_currentPoint.y()));
        m_pTopWidget->setGeometry(QRect(m_pWidgetMatting->mapToGlobal(a), m_pWidgetMatting->mapToGlobal(b)));
    }
    // Also brings back a box that setSelectBoxVisible had hidden.
    m_pTopWidget->show();
}
