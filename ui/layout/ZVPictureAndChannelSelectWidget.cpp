/*
 * Manages a list of picture-in-picture layouts and their publication. The layouts live in the main
 * configuration and are changed through ZvPIPModelRules; the thumbnail list shows them, and
 * m_builtIn records which are built-in templates. These three run in parallel by index, so adding
 * or removing a layout has to touch them all. User actions read the checked index from the list,
 * change the configuration, and then tell other windows through EventManager. Edits to built-in
 * layouts are also handed to ZvKeptLayouts.
 */
#include "ui/layout/ZVPictureAndChannelSelectWidget.h"

#include "config/ZvMainConfiguration.h"
#include "core/EventManager.h"
#include "core/ZvIniConfig.h"
#include "core/ZvLogging.h"
#include "shell/ZVComboBox.h"
#include "shell/ZVMessageBoxDlg.h"
#include "ui/layout/HNsNmLayout.h"
#include "ui/layout/VNsNmLayout.h"
#include "ui/layout/ZVAddPictureWidget.h"
#include "ui/layout/ZVPictureInPictureSetWidget.h"
#include "ui/layout/ZVPictureInPictureWidget.h"
#include "ui/layout/ZvKeptLayouts.h"
#include "ui/layout/ZvPIPModelRules.h"
#include "ui/layout/ZvStyleType.h"
#include "ui/widgets/ZVButton.h"
#include "ui/widgets/ZVLabel.h"

#include <QVariant>
#include <QFile>
#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QTextStream>

namespace {

const QString kPublish = QStringLiteral("发布");
const QString kUnpublish = QStringLiteral("取消发布");

} // namespace

// The tool buttons are made first because BuildTitleStrip looks them up by kind, and the thumbnail
// list has to exist before AddBuiltInLayouts fills it. The clear at the end makes the
// configuration start from index 0 together with the list.
ZVPictureAndChannelSelectWidget::ZVPictureAndChannelSelectWidget(QWidget* parent) : QFrame(parent)
{
    LoadStyleSheet(QStringLiteral("default.qss"));
    setObjectName(QStringLiteral("ZVPictureAndChannelSelectWidget"));
    MakeToolButton(QStringLiteral("addButton"), QStringLiteral("添加画中画"), &ZVPictureAndChannelSelectWidget::addItem);
    MakeToolButton(QStringLiteral("subtractButton"), QStringLiteral("删除画中画"),
                   &ZVPictureAndChannelSelectWidget::removeItem);
    MakeToolButton(QStringLiteral("clearButton"), QStringLiteral("清空画中画列表"),
                   &ZVPictureAndChannelSelectWidget::removeAllItems);
    m_pSetupButton = MakeToolButton(QStringLiteral("setup"), QStringLiteral("画中画设置"),
                                    &ZVPictureAndChannelSelectWidget::setup);
    m_pABButton = MakeToolButton(QStringLiteral("abSwitch"), QStringLiteral("A/B画面切换"),
                                 &ZVPictureAndChannelSelectWidget::ABChange);
    m_pRelateButton = MakeToolButton(QStringLiteral("relateChannel"), QStringLiteral("关联画中画到PIP通道"),
                                     &ZVPictureAndChannelSelectWidget::releateChannel);
    m_pRelateButton->setCheckable(true);

    auto* scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setObjectName(QStringLiteral("ZVPictureAndChannelSelectWidget_scrollArea"));
    scroll->setMaximumHeight(135);
    m_pModelList = new ZVPictureInPictureWidget();
    scroll->setWidget(m_pModelList);
    connect(m_pModelList, &ZVPictureInPictureWidget::select_s, this, &ZVPictureAndChannelSelectWidget::select);
    // The thumbnail list can announce a closed settings window of its own, so keeping the layout
    // does not depend on setup() alone.
    connect(m_pModelList, &ZVPictureInPictureWidget::SetupClosed, this, &ZVPictureAndChannelSelectWidget::KeepIfBuiltIn);
    connect(EventManager::instance(), &EventManager::ChangeABCDText, this,
            &ZVPictureAndChannelSelectWidget::SlotChangeABCDEText);

    auto* layout = new VNsNmLayout(this);
    layout->addWidget(BuildTitleStrip());
    layout->addWidget(scroll);
    layout->addWidget(BuildBottomStrip());
    layout->addStretch();

    // The panel is the list's editor from the start: the five default layouts are all there is
    // (thumbnail i stands for layout i).
    ClearModels();
    AddBuiltInLayouts();
    m_pModelList->SelectFirst();
    m_pModelList->LabelProgrammePictures();
}

// Adds templates 1 to 5, which therefore sit at indexes 0 to 4 of the freshly cleared list. A
// layout is first added with its template geometry and then overwritten, picture by picture, with
// the kept values if there are any.
void ZVPictureAndChannelSelectWidget::AddBuiltInLayouts()
{
    ZvMainConfiguration* cfg = main_configuration();
    for (PictureInPictureStyle style = 1; style <= 5; ++style) {
        AddModel(style);
        // The list's result less one serves as the index of the new thumbnail, and the same index
        // addresses the layout in the configuration.
        const int at = m_pModelList->CreateModelThumbnail(style) - 1;
        m_builtIn << style;
        ZvPIPModel model = ZvPIPModelRules::TemplateModel(style);
        // With nothing restored the layout simply stays as AddModel created it.
        if (!cfg || !ZvKeptLayouts::Restore(style, model))
            continue;
        for (const ZvPIPPicture& p : qAsConst(model)) {
            // Roles count from 1 and are passed on as letters: role 1 gives "A", role 3 gives "C".
            const QString role(QChar(QLatin1Char('A' + char(p.role - 1))));
            ZvPIPModelRules::ValueChange(*cfg, at, role, p.x, p.y, p.xsize, p.ysize, p.x1, p.y1, p.x2, p.y2);
            // A negative channel is stored as 0, the position of the "choose a channel" entry in
            // the channel combos.
            ZvPIPModelRules::SetChannel(*cfg, at, p.role, p.channel < 0 ? 0 : p.channel);
            m_pModelList->SetPictureTextAt(at, p.role, ZvPIPModelRules::ChannelText(p.channel));
        }
    }
}

// Passes the layout's current state to the keeper under its template number, not its index, so
// removals earlier in the list do not mix the layouts up. An index outside the list, an entry of 0
// (a layout the user added) or a missing configuration makes it do nothing.
void ZVPictureAndChannelSelectWidget::KeepIfBuiltIn(int index)
{
    ZvPIPModel model;
    ZvMainConfiguration* cfg = main_configuration();
    // The range tests have to come before at(), which must not be given an index outside the list.
    if (index < 0 || index >= m_builtIn.size() || m_builtIn.at(index) == 0 || !cfg || !cfg->PIPModelAt(index, model))
        return;
    ZvKeptLayouts::Keep(m_builtIn.at(index), model);
}

ZVPictureAndChannelSelectWidget::~ZVPictureAndChannelSelectWidget() = default;

// Creates a tool button hidden and records it in m_toolButtons. It becomes visible only if a strip
// adopts it, which is why the A/B and relate buttons stay out of sight after construction.
ZVButton* ZVPictureAndChannelSelectWidget::MakeToolButton(const QString& kind, const QString& tip,
                                                          void (ZVPictureAndChannelSelectWidget::*slot)())
{
    auto* button = new ZVButton(QStringLiteral("ZVPictureAndChannelSelectWidget_button"), this);
    ZvStyleType::Set(button, QStringLiteral("ZVPictureAndChannelSelectWidget_%1").arg(kind));
    button->setToolTip(tip);
    button->setFocusPolicy(Qt::NoFocus);
    button->setFixedSize(20, 20);
    button->hide();
    connect(button, &ZVButton::clicked, this, slot);
    m_toolButtons << button;
    return button;
}

// Searches by the "type" property that MakeToolButton sets, so the same kind text has to be used
// in both places. An unknown kind gives nullptr.
ZVButton* ZVPictureAndChannelSelectWidget::ToolButton(const QString& kind) const
{
    const QString type = QStringLiteral("ZVPictureAndChannelSelectWidget_%1").arg(kind);
    for (ZVButton* b : m_toolButtons)
        if (b->property("type").toString() == type)
            return b;
    return nullptr;
}

QWidget* ZVPictureAndChannelSelectWidget::BuildTitleStrip()
{
    auto* strip = new QWidget(this);
    strip->setObjectName(QStringLiteral("ZVPictureAndChannelSelectWidget_title"));
    strip->setMinimumHeight(25);
    strip->setMaximumHeight(25);
    strip->setStyleSheet(QStringLiteral("background:#535353;border:1px solid transparent;min-height:25px;"
                                        "max-height:25px;"));
    auto* title = new QLabel(QStringLiteral("画中画设置"), strip);
    title->setStyleSheet(QStringLiteral("color:rgb(203,203,203);font:11pt \"新宋体\";border:none;"));
    auto* row = new HNsNmLayout(strip);
    row->setContentsMargins(8, 0, 8, 0);
    row->setSpacing(6);
    row->addWidget(title, 0, Qt::AlignLeft | Qt::AlignTop);
    row->addStretch();
    // The list's own tools: add from the chooser, remove, clear and the settings window. The A/B
    // exchange and the relate toggle act on channel rows, which the panel does not show.
    for (const char* kind : {"addButton", "subtractButton", "clearButton", "setup"}) {
        // The kinds listed above must match those made in the constructor, since the result is
        // used without a null test.
        ZVButton* button = ToolButton(QLatin1String(kind));
        button->setParent(strip);
        // Qt hides a widget when its parent changes, and these buttons were created hidden as
        // well, so they are shown explicitly.
        button->show();
        row->addWidget(button, 0, Qt::AlignVCenter);
    }
    return strip;
}

QWidget* ZVPictureAndChannelSelectWidget::BuildBottomStrip()
{
    auto* strip = new QWidget(this);
    strip->setObjectName(QStringLiteral("ZVPictureAndChannelSelectWidget_bottom"));
    strip->setStyleSheet(QStringLiteral("background-color: #313131;"));
    m_pPublishButton = new QPushButton(kPublish, strip);
    m_pPublishButton->setObjectName(QStringLiteral("ZVPictureAndChannelSelectWidget_publish"));
    m_pPublishButton->setCheckable(true);
    m_pPublishButton->setChecked(false);
    m_pPublishButton->setToolTip(kPublish);
    m_pPublishButton->setMinimumSize(75, 30);
    m_pPublishButton->setMaximumSize(75, 30);
    m_pPublishButton->setStyleSheet(QStringLiteral(
        "QPushButton{color:#CBCBCB;background:rgb(103,103,103);border-radius:2px;font:12pt \"新宋体\";}"
        "QPushButton:checked{background:#ff5d0d;}"));
    // Connected to clicked rather than toggled: ShowPublished calls setChecked, which emits no
    // clicked, so correcting the button's state does not start publishPIP again.
    connect(m_pPublishButton, &QPushButton::clicked, this, &ZVPictureAndChannelSelectWidget::publishPIP);
    auto* row = new QHBoxLayout(strip);
    row->setContentsMargins(0, 0, 30, 20);
    row->addStretch();
    row->addWidget(m_pPublishButton);
    return strip;
}

void ZVPictureAndChannelSelectWidget::LoadStyleSheet(const QString& name)
{
    // Resolved against the program's directory, so the working directory the program was started
    // from does not matter.
    QFile file(QString::fromStdString(GetExeDirectory()) + QStringLiteral("/qss/") + name);
    if (!file.open(QIODevice::ReadOnly))
        return;
    QTextStream in(&file);
    setStyleSheet(in.readAll());
    file.close();
}

// Differs from RoleOfText in its answer for unknown text: 6 instead of 0. "A" to "E" are the names
// the channel rows are meant for.
int ZVPictureAndChannelSelectWidget::RoleFromName(const QString& name)
{
    const int role = ZvPIPModelRules::RoleOfText(name);
    return role == 0 ? 6 : role;
}

// Accepts 0 up to the layout count less one: with five layouts, 4 passes while 5 and -1 do not.
// Without a configuration no index is valid.
bool ZVPictureAndChannelSelectWidget::IsValidModel(int index) const
{
    ZvMainConfiguration* cfg = main_configuration();
    return cfg && index >= 0 && index < ZvPIPModelRules::ModelCount(*cfg);
}

bool ZVPictureAndChannelSelectWidget::AddModel(PictureInPictureStyle style)
{
    ZvMainConfiguration* cfg = main_configuration();
    return cfg && ZvPIPModelRules::AddModel(*cfg, style);
}

// The role text becomes the combo's object name, and select, ABChange and SlotChannelChange
// identify the row by it. The returned layout has no parent yet, so the caller has to install it,
// while the label and combo already belong to this panel.
QHBoxLayout* ZVPictureAndChannelSelectWidget::CreateChannelRow(const QString& role)
{
    auto* row = new HNsNmLayout();
    row->setSpacing(8);
    auto* label = new ZVLabel(QStringLiteral("ZVPictureAndChannelSelectWidget_titleLabel"), this);
    label->setText(role);
    auto* combo = new ZVComboBox(this);
    combo->setObjectName(role);
    combo->setProperty("type", QStringLiteral("ZVPictureAndChannelSelectWidget_comboBox"));
    // Occupies index 0, so that the entries added next have an index equal to their channel
    // number: index 3 is channel 3.
    combo->addItem(QStringLiteral("下拉选择通道"));
    for (int i = 1; i <= 4; ++i)
        combo->addItem(QStringLiteral("通道%1").arg(i));
    m_channelCombos << combo;
    connect(combo, qOverload<int>(&QComboBox::currentIndexChanged), this,
            &ZVPictureAndChannelSelectWidget::SlotChannelChange);
    row->addWidget(label);
    row->addWidget(combo);
    return row;
}

// Appends thumbnails without clearing those already there, so the list should be empty before the
// call. The style of a layout is read from its first picture, and for that reason empty layouts
// are passed over.
void ZVPictureAndChannelSelectWidget::RebuildThumbnails()
{
    ZvMainConfiguration* cfg = main_configuration();
    if (!cfg)
        return;
    const int count = ZvPIPModelRules::ModelCount(*cfg);
    for (int i = 0; i < count; ++i) {
        ZvPIPModel model;
        if (!cfg->PIPModelAt(i, model) || model.isEmpty())
            continue;
        // The text goes to the index the list reports, not to i, because skipped layouts make the
        // two drift apart.
        const int at = m_pModelList->CreateModelThumbnail(model.first().style) - 1;
        for (const ZvPIPPicture& p : qAsConst(model))
            m_pModelList->SetPictureTextAt(at, p.role, ZvPIPModelRules::ChannelText(p.channel));
    }
}

// Sets the button's look alone; the configuration and the bus are left to the caller.
void ZVPictureAndChannelSelectWidget::ShowPublished(bool published)
{
    m_pPublishButton->setChecked(published);
    m_pPublishButton->setText(published ? kUnpublish : kPublish);
    m_pPublishButton->setToolTip(published ? kUnpublish : kPublish);
}

// MarkPublished decides the outcome: it gives the index now published, or -1 for none. The flag,
// the button and the publish signal follow from that one value, so they cannot disagree.
void ZVPictureAndChannelSelectWidget::publishPIP()
{
    ZvMainConfiguration* cfg = main_configuration();
    if (!cfg)
        return;
    const int index = m_pModelList->MarkPublished();
    cfg->m_pipOnProgramme = index != -1;
    ShowPublished(index != -1);
    EventManager* bus = EventManager::instance();
    emit bus->NotifyPIPPublish(index != -1);
    // Has to precede NotifyPIPValueChange, whose receivers rebuild from the published state stored
    // here.
    ZvPIPModelRules::SetPublished(*cfg, index);
    if (!IsValidModel(index)) {
        ZVLOG_WARNING("Publish PIP Failed!");
        return;
    }
    emit bus->NotifyPIPValueChange(1);
}

// Records the marked layout as published and copies it, but leaves m_pipOnProgramme alone.
// Unpublish relies on that difference to tell a related layout from one that is on the programme.
void ZVPictureAndChannelSelectWidget::releateChannel()
{
    ZvMainConfiguration* cfg = main_configuration();
    if (!cfg)
        return;
    const int index = m_pModelList->MarkPublished();
    EventManager* bus = EventManager::instance();
    {
        // The inner block releases the lock before the signals and PublishCopy run. std::mutex is
        // not recursive, so code reached from them could not take m_pipLock while it is still held
        // here.
        std::lock_guard<std::mutex> lock(cfg->m_pipLock);
        cfg->m_publishedModelIndex = index;
    }
    emit bus->UpdateChannelStatus();
    ZvPIPModelRules::PublishCopy(*cfg);
    // Sent a second time so that receivers also see the state after the copy was made.
    emit bus->UpdateChannelStatus();
}

// Ignores the style passed in, since several layouts may share one, and works from the checked
// index. It brings the publish button and the channel combos in line with that layout.
void ZVPictureAndChannelSelectWidget::select(PictureInPictureStyle)
{
    const int i = m_pModelList->CheckedIndex();
    ShowPublished(m_pModelList->IsReleatedAt(i));
    ZvPIPModel model;
    ZvMainConfiguration* cfg = main_configuration();
    if (!cfg || !cfg->PIPModelAt(i, model))
        return;
    for (const ZvPIPPicture& p : qAsConst(model))
        for (QComboBox* combo : qAsConst(m_channelCombos))
            if (RoleFromName(combo->objectName()) == p.role)
                combo->setCurrentIndex(p.channel < 0 ? 0 : p.channel);
}

void ZVPictureAndChannelSelectWidget::addItem()
{
    ZVAddPictureWidget chooser(this);
    // The chooser is modal and reports its pick while exec() runs, so the connection must be made
    // first.
    connect(&chooser, &ZVAddPictureWidget::addItem, this, &ZVPictureAndChannelSelectWidget::addWidget);
    chooser.exec();
}

// The 0 marks the layout as the user's own, which KeepIfBuiltIn skips. It is appended only when a
// layout was really added, keeping m_builtIn aligned with the configuration.
void ZVPictureAndChannelSelectWidget::addWidget(PictureInPictureStyle style)
{
    if (AddModel(style))
        m_builtIn << 0;
    m_pModelList->CreateModelThumbnail(style);
}

// Removes the checked layout from the list, the configuration and m_builtIn. Confirmation is asked
// for only when it is the published one, and any answer but Yes leaves everything as it was.
void ZVPictureAndChannelSelectWidget::removeItem()
{
    ZvMainConfiguration* cfg = main_configuration();
    if (!cfg)
        return;
    // Index and published state are read before anything is removed, since removal changes what is
    // checked and shifts the later indexes.
    const int i = m_pModelList->CheckedIndex();
    // HasChecked keeps an index that stands for no selection from being taken for the published
    // layout.
    const bool published = m_pModelList->HasChecked() && i == cfg->m_publishedModelIndex.load();
    if (published && ZVMessageBoxDlg::ShowMessage(this, QStringLiteral("提示"),
                                                  QStringLiteral("当前画中画正在播出，是否删除"),
                                                  QDialogButtonBox::Yes | QDialogButtonBox::No,
                                                  QDialogButtonBox::Yes) != QDialogButtonBox::Yes)
        return;
    m_pRelateButton->setChecked(false);
    m_pModelList->RemoveChecked();
    ZvPIPModelRules::RemoveModel(*cfg, i);
    if (i >= 0 && i < m_builtIn.size())
        m_builtIn.removeAt(i);
    if (published)
        Unpublish();
}

void ZVPictureAndChannelSelectWidget::removeAllItems()
{
    ZvMainConfiguration* cfg = main_configuration();
    if (!cfg)
        return;
    if (ZVMessageBoxDlg::ShowMessage(this, QStringLiteral("提示"), QStringLiteral("清空将会清除全部画中画，是否确认清空"),
                                     QDialogButtonBox::Yes | QDialogButtonBox::No,
                                     QDialogButtonBox::Yes) != QDialogButtonBox::Yes)
        return;
    m_pRelateButton->setChecked(false);
    // Tested before ClearModels, because with no layouts left IsValidModel would answer false for
    // the published index too.
    const bool published = IsValidModel(cfg->m_publishedModelIndex.load());
    m_pModelList->RemoveAllThumbnails();
    ClearModels();
    if (published)
        Unpublish();
}

// Resets the button first, so that it is right even without a configuration.
void ZVPictureAndChannelSelectWidget::Unpublish()
{
    ZvMainConfiguration* cfg = main_configuration();
    ShowPublished(false);
    // Only a programme that shows the compositor is taken off it; a layout that was merely
    // related never put it there.
    if (!cfg || !cfg->m_pipOnProgramme.exchange(false))
        return;
    emit EventManager::instance()->NotifyPIPPublish(false);
}

void ZVPictureAndChannelSelectWidget::ClearModels()
{
    m_builtIn.clear();
    if (ZvMainConfiguration* cfg = main_configuration())
        ZvPIPModelRules::RemoveAllModels(*cfg);
}

// Opens the settings window for the checked layout and blocks until it is closed. Style 0 means
// nothing is checked, and then no window opens.
void ZVPictureAndChannelSelectWidget::setup()
{
    const PictureInPictureStyle style = m_pModelList->CheckedStyle();
    ZvMainConfiguration* cfg = main_configuration();
    if (style == 0 || !cfg)
        return;
    const int index = m_pModelList->CheckedIndex();
    // Names the layout being edited in the configuration before the window exists, so code that
    // looks for it during the edit finds the right one.
    ZvPIPModelRules::SetSetupModel(*cfg, index);
    auto* window = new ZVPictureInPictureSetWidget(style, index, this);
    connect(window, &ZVPictureInPictureSetWidget::SignalSendUpdateData, this,
            &ZVPictureAndChannelSelectWidget::SlotValueChange);
    window->move(ZVPictureInPictureWidget::SetupWindowPlace(QGuiApplication::primaryScreen()->size()));
    window->exec();
    // Runs after exec() returns, when the edits that arrived through SlotValueChange are already
    // in the configuration.
    KeepIfBuiltIn(index);
}

// Swaps the channels of pictures A and B through their combos, so SlotChannelChange does the
// storing and labelling. Without rows for A and B nothing changes.
void ZVPictureAndChannelSelectWidget::ABChange()
{
    const int i = m_pModelList->CheckedIndex();
    if (i < 0 || !IsValidModel(i))
        return;
    int a = 0;
    int b = 0;
    // Both values are read before either is written: with A on 1 and B on 3, writing 3 to A first
    // would otherwise leave no trace of the 1.
    for (QComboBox* combo : qAsConst(m_channelCombos)) {
        if (combo->objectName() == QLatin1String("A"))
            a = combo->currentIndex();
        else if (combo->objectName() == QLatin1String("B"))
            b = combo->currentIndex();
    }
    for (QComboBox* combo : qAsConst(m_channelCombos)) {
        if (combo->objectName() == QLatin1String("A"))
            combo->setCurrentIndex(b);
        else if (combo->objectName() == QLatin1String("B"))
            combo->setCurrentIndex(a);
    }
}

// Finds the picture through the combo that sent the signal, so a direct call, which has no sender,
// does nothing. The combo index is stored as the channel number.
void ZVPictureAndChannelSelectWidget::SlotChannelChange(int index)
{
    const QObject* combo = sender();
    const int role = combo ? ZvPIPModelRules::RoleOfText(combo->objectName()) : 0;
    ZvMainConfiguration* cfg = main_configuration();
    if (role == 0 || !cfg)
        return;
    const int i = m_pModelList->CheckedIndex();
    if (!IsValidModel(i))
        return;
    ZvPIPModelRules::SetChannel(*cfg, i, role, index);
    m_pModelList->SetTextOnChecked(role, ZvPIPModelRules::ChannelText(index));
    KeepIfBuiltIn(i);
}

// The unnamed first argument is ignored; the values go to the layout checked in the list, which is
// the one setup() opened the window for.
void ZVPictureAndChannelSelectWidget::SlotValueChange(int, QString role, double x, double y, double xsize, double ysize,
                                                      double x1, double y1, double x2, double y2)
{
    if (ZvMainConfiguration* cfg = main_configuration())
        ZvPIPModelRules::ValueChange(*cfg, m_pModelList->CheckedIndex(), role, x, y, xsize, ysize, x1, y1, x2, y2);
}

// Receives the text the parameter page announces with ChangeABCDText; channelType carries the
// picture's role number there.
void ZVPictureAndChannelSelectWidget::SlotChangeABCDEText(int selectindex, int channelType, QString str)
{
    m_pModelList->SetPictureTextAt(selectindex, channelType, str);
}

// Drops the layout from the configuration and m_builtIn but leaves the thumbnail list untouched,
// so it suits a caller that has dealt with the thumbnail itself.
void ZVPictureAndChannelSelectWidget::SlotUpdatePIPModelList(int model_index)
{
    ZvMainConfiguration* cfg = main_configuration();
    if (!cfg)
        return;
    ZvPIPModelRules::RemoveModel(*cfg, model_index);
    if (model_index >= 0 && model_index < m_builtIn.size())
        m_builtIn.removeAt(model_index);
}

void ZVPictureAndChannelSelectWidget::SlotUpdateReleatedPIPData()
{
    if (ZvMainConfiguration* cfg = main_configuration())
        ZvPIPModelRules::UpdatePublishedCopy(*cfg);
}

void ZVPictureAndChannelSelectWidget::ResetSelection()
{
    // The mark goes first, because select() reads it to decide how the publish button looks.
    m_pModelList->ClearReleated();
    m_pModelList->SelectFirst();
}
