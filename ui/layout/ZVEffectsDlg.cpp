/*
 * Builds the transition panel and keeps track of the chosen effect and corner. The constructor
 * makes all buttons, BuildForm lays them out, then the signals are connected and the corner page
 * leaves the tab widget. An effect click reaches SlotSetEffectNameLabel, which clears the corner
 * borders and moves m_pCurrentEffect. A corner click goes through ChooseCorner, which loads the
 * corner's preset, unchecks the effect and writes the pair into the main configuration. Both paths
 * end by setting the name label.
 */
#include "ui/layout/ZVEffectsDlg.h"

#include "config/ZvMainConfiguration.h"
#include "shell/ZvDialogParts.h"
#include "ui/layout/EffectButton.h"
#include "ui/layout/PIPButton.h"
#include "ui/layout/ZVLocationSetDlg.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMovie>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {

// The type half of the pair written for a corner; the index half is the corner number 0..3.
constexpr int kPipType = 0;
// Corner icons follow the 32 transition icons in the list, so corner 3 reads entry 35, the last of
// the 36.
constexpr int kFirstCornerPos = 32;
// Must equal the number of tabs added before the corner page in BuildForm, since the constructor
// fetches and removes that page by this index.
constexpr int kPipTab = 4;

// Indexed by corner number, so the order has to match m_pipButtons and the corner numbers passed
// by the four click slots.
const char* const kCornerNames[ZVEffectsDlg::kCornerCount] = {"左下画中画(ID:501)", "右下画中画(ID:502)",
                                                             "左上画中画(ID:503)", "右上画中画(ID:504)"};

// The icons under ":/ZVCorvanta/Resources/effect/", in panel order.
const char* const kIconFiles[36] = {
    "erase/right.gif", "erase/left.gif", "erase/down.gif", "erase/up.gif", "erase/right_down.gif",
    "erase/left_down.gif", "erase/right_up.gif", "erase/left_up.gif", "slide/right.gif", "slide/left.gif",
    "slide/down.gif", "slide/up.gif", "slide/right_down.gif", "slide/left_down.gif", "slide/right_up.gif",
    "slide/left_up.gif", "dissolve/input.gif", "dissolve/output.gif", "dissolve/input_output.gif",
    "dissolve/switch_input_outpu.gif", "dissolve/extension.gif", "dissolve/shrink.gif",
    "dissolve/rotation_shrink.gif", "dissolve/horizontal_stretch.gif", "stretch/right_switch_stretch.gif",
    "stretch/left_switch_extension.gif", "stretch/down_switch_stretch.gif", "stretch/up_switch_stretch.gif",
    "stretch/stretch.gif", "stretch/extension.gif", "stretch/horizontal_extension.gif",
    "stretch/vertical_extension.gif", "PIP/left_down.png", "PIP/right_down.png", "PIP/left_up.png",
    "PIP/right_up.png"};

const char* const kTabLook =
    "QTabWidget::pane{border:none;background:#777777;}"
    "QTabBar::tab{width:68px;height:28px;color:#cbcbcb;background:#636363;border:none;}"
    "QTabBar::tab:selected{color:rgb(255, 100, 32);background:#777777;}";

} // namespace

ZVEffectsDlg::ZVEffectsDlg(QStringList iconPaths, QWidget* parent) : ZVBaseDlg(parent)
{
    // value() gives an empty path for a missing entry, so a short list costs icons, not a crash.
    for (int pos = 0; pos < EffectButton::kEffectCount; ++pos) {
        int type = 0, index = 0;
        EffectButton::TableEntry(pos, type, index);
        m_effectButtons[size_t(pos)] = new EffectButton(iconPaths.value(pos), type, index);
    }
    for (int corner = 0; corner < kCornerCount; ++corner)
        m_pipButtons[size_t(corner)] = new PIPButton(iconPaths.value(kFirstCornerPos + corner), corner);
    // The buttons have to exist before this call: BuildForm puts the array entries into layouts,
    // which also gives the so far parentless buttons their parent.
    BuildForm();

    m_pCurrentEffect = m_effectButtons[0];
    m_pCurrentEffect->setChecked(true);
    m_pCurrentPIP = nullptr;

    connect(m_pipButtons[0], &PIPButton::buttonSingleClicked, this, &ZVEffectsDlg::SlotClickPIPLeftDownPushButton);
    connect(m_pipButtons[1], &PIPButton::buttonSingleClicked, this, &ZVEffectsDlg::SlotClickPIPRightDownPushButton);
    connect(m_pipButtons[2], &PIPButton::buttonSingleClicked, this, &ZVEffectsDlg::SlotClickPIPLeftUpPushButton);
    connect(m_pipButtons[3], &PIPButton::buttonSingleClicked, this, &ZVEffectsDlg::SlotClickPIPRightUpPushButton);
    for (EffectButton* b : m_effectButtons)
        connect(b, &QPushButton::clicked, this, &ZVEffectsDlg::SlotSetEffectNameLabel);
    connect(m_pTabWidget->tabBar(), &QTabBar::tabBarClicked, this, &ZVEffectsDlg::SlotTabSwitch);

    // The corner buttons stay with the panel but are not offered: their tab goes.
    QWidget* pipPage = m_pTabWidget->widget(kPipTab);
    m_pTabWidget->removeTab(kPipTab);
    pipPage->setParent(this);
    // An explicit hide is needed: a child that was not hidden itself would appear together with
    // the dialog.
    pipPage->hide();
}

ZVEffectsDlg::~ZVEffectsDlg() = default;

QStringList ZVEffectsDlg::StandardIconPaths()
{
    QStringList paths;
    for (const char* file : kIconFiles)
        paths << QStringLiteral(":/ZVCorvanta/Resources/effect/") + QLatin1String(file);
    return paths;
}

void ZVEffectsDlg::BuildForm()
{
    setObjectName(QStringLiteral("ZVEffectsDlg"));
    resize(600, 400);
    setMinimumSize(600, 400);
    setAttribute(Qt::WA_StyledBackground, true);
    setStyleSheet(QStringLiteral("QDialog#ZVEffectsDlg{background-color:#777777;border:2px solid #4d4d4d;}"));
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(2, 2, 2, 2);
    outer->setSpacing(0);

    const ZvDialogParts::TitleStrip title = ZvDialogParts::MakeTitleStrip(
        this, QStringLiteral("effectsDlgChildWidget"), 30, QStringLiteral("label"), QStringLiteral("特效"),
        QStringLiteral("effectsDlgClosePushButton"));
    // Cuts whatever links MakeTitleStrip may have made from the click to this dialog, so that a
    // click just hides the panel. It must precede the connect below, which it would otherwise undo
    // too.
    disconnect(title.close, &QPushButton::clicked, this, nullptr);
    connect(title.close, &QPushButton::clicked, this, &QWidget::hide);
    outer->addWidget(title.strip);

    m_pTabWidget = new QTabWidget(this);
    m_pTabWidget->setObjectName(QStringLiteral("tabWidget"));
    m_pTabWidget->setStyleSheet(QLatin1String(kTabLook));
    AddEffectTab(QStringLiteral("eraseTab"), QStringLiteral("擦除"), QStringLiteral("eraseTabGridLayout"), 0, true);
    AddEffectTab(QStringLiteral("slideTab"), QStringLiteral("滑行"), QStringLiteral("slideTabGridLayout"), 8, true);
    AddEffectTab(QStringLiteral("dissolveTab"), QStringLiteral("溶解"), QStringLiteral("dissolveTabGridLayout"), 16,
                 true);
    AddEffectTab(QStringLiteral("stretchTab"), QStringLiteral("伸缩"), QStringLiteral("stretchTabGridLayout"), 24,
                 false);

    auto* pipTab = new QWidget;
    pipTab->setObjectName(QStringLiteral("PIPtab"));
    auto* row = new QHBoxLayout(pipTab);
    row->setObjectName(QStringLiteral("pipTabHorizontalLayout"));
    row->setSpacing(6);
    row->setContentsMargins(0, 0, 0, 70);
    for (PIPButton* corner : m_pipButtons)
        row->addWidget(corner);
    m_pTabWidget->addTab(pipTab, QStringLiteral("画中画"));
    m_pTabWidget->setCurrentIndex(0);
    outer->addWidget(m_pTabWidget, 1);

    // The start text is looked up by its own pair (3, 1), as m_pCurrentEffect is still null here;
    // a different start choice in the constructor needs a matching pair here.
    m_pNameLabel = new QLabel(EffectButton::NameOf(3, 1), this);
    m_pNameLabel->setObjectName(QStringLiteral("effectsNameLabel"));
    m_pNameLabel->setFixedHeight(32);
    m_pNameLabel->setStyleSheet(QStringLiteral("QLabel{color:white;padding-left:10px;}"));
    outer->addWidget(m_pNameLabel);
}

QWidget* ZVEffectsDlg::AddEffectTab(const QString& name, const QString& title, const QString& gridName, int first,
                                    bool minimumCell)
{
    auto* tab = new QWidget;
    tab->setObjectName(name);
    auto* grid = new QGridLayout(tab);
    grid->setObjectName(gridName);
    grid->setSpacing(60);
    grid->setAlignment(Qt::AlignCenter);
    if (minimumCell) {
        grid->setColumnMinimumWidth(0, 66);
        grid->setRowMinimumHeight(0, 66);
    }
    // Four buttons per row: with first = 8, i = 5 puts button 13 into row 1, column 1.
    for (int i = 0; i < 8; ++i)
        grid->addWidget(m_effectButtons[size_t(first + i)], i / 4, i % 4);
    m_pTabWidget->addTab(tab, title);
    return tab;
}

void ZVEffectsDlg::SlotClickPIPLeftDownPushButton() { ChooseCorner(0); }
void ZVEffectsDlg::SlotClickPIPRightDownPushButton() { ChooseCorner(1); }
void ZVEffectsDlg::SlotClickPIPLeftUpPushButton() { ChooseCorner(2); }
void ZVEffectsDlg::SlotClickPIPRightUpPushButton() { ChooseCorner(3); }

void ZVEffectsDlg::SlotTabSwitch(int) {}

// Makes a corner the choice: border, preset, checked states, configuration and label, in that
// order. `corner` must be 0..3, as it indexes the arrays unchecked.
void ZVEffectsDlg::ChooseCorner(int corner)
{
    PIPButton* button = m_pipButtons[size_t(corner)];
    SetPIPButtonState(corner);
    // The preset reaches the button's own slot, which only stores it while a corner is already
    // the choice; the pair written below then names the corner, not a free position.
    int xCorner = 0, yCorner = 0;
    double size = 0;
    PIPButton::CornerPreset(corner, xCorner, yCorner, size);
    button->LocationDlg()->SetLocation(xCorner, yCorner, size);
    // Has to run before m_pCurrentPIP changes, because it compares the new button with the
    // previous choice.
    SetPIPButtonChecked(button);
    m_pCurrentPIP = button;
    // Without a configuration the panel still shows the choice, but no pair is stored.
    if (ZvMainConfiguration* cfg = main_configuration()) {
        cfg->m_effectType = kPipType;
        cfg->m_effectIndex = corner;
    }
    m_pNameLabel->setText(QString::fromUtf8(kCornerNames[corner]));
}

void ZVEffectsDlg::SlotSetEffectNameLabel()
{
    // sender() is null when the slot is called directly and not by a signal; the cast then gives
    // null and nothing changes.
    auto* clicked = qobject_cast<EffectButton*>(sender());
    if (!clicked)
        return;
    if (m_pCurrentPIP)
        SetPIPButtonState(-1);
    if (clicked == m_pCurrentEffect) {
        clicked->setChecked(true); // a second click never unchecks the choice
    } else {
        if (m_pCurrentEffect) {
            m_pCurrentEffect->setChecked(false);
            StopAnimation(m_pCurrentEffect);
        }
        m_pCurrentEffect = clicked;
    }
    m_pNameLabel->setText(clicked->DisplayName());
}

// Returns the picture to its first frame, so that a deselected button does not rest on a
// half-played one. A button without a movie is left alone.
void ZVEffectsDlg::StopAnimation(EffectButton* button)
{
    if (QMovie* movie = button->Movie()) {
        movie->jumpToFrame(0);
        movie->stop();
    }
}

// Takes the border off all four corners before giving it to one, so at most one carries it; an
// index outside 0..3, such as -1, leaves none.
void ZVEffectsDlg::SetPIPButtonState(int corner)
{
    for (PIPButton* b : m_pipButtons)
        SetPIPButtonBorder(b, 0);
    if (corner >= 0 && corner < kCornerCount)
        SetPIPButtonBorder(m_pipButtons[size_t(corner)], 1);
}

void ZVEffectsDlg::SetPIPButtonChecked(QAbstractButton* corner)
{
    // The effect is unchecked but stays in m_pCurrentEffect, so clicking it again takes the
    // same-button branch of SlotSetEffectNameLabel, which checks it again.
    if (m_pCurrentEffect && m_pCurrentEffect->isChecked()) {
        m_pCurrentEffect->setChecked(false);
        StopAnimation(m_pCurrentEffect);
    }
    // A repeated click on the same corner keeps it checked; with another corner the previous one
    // is released, and the new one's state is not touched here.
    if (corner == m_pCurrentPIP)
        corner->setChecked(true);
    else if (m_pCurrentPIP)
        m_pCurrentPIP->setChecked(false);
}

void ZVEffectsDlg::SetPIPButtonBorder(QWidget* corner, int red)
{
    auto* button = qobject_cast<PIPButton*>(corner);
    if (!button || (red != 0 && red != 1))
        return;
    button->setStyleSheet(PIPButton::CornerStyle(button->IconPath(), red == 1));
}
