/*
 * Builds a dialog around one channel's source descriptor and collects the changes made on its
 * pages. The constructor builds the form first, then creates the pages from the copied descriptor,
 * and finally lets the source kind decide which page buttons are visible. Button clicks only
 * switch the stacked widget; edits stay inside the pages, each of which raises its own m_bChanged
 * flag. SlotApply, run from closeEvent, is where flagged values move into m_stSourceInfo, and the
 * dialog's own m_bChanged then tells the opener whether that run took anything.
 */
#include "settings/ZVInputFormatSetDlg.h"

#include "core/ZvLogging.h"
#include "core/ZvProjectModel.h"
#include "dialog/BlackMagicConfigDialog.h"
#include "dialog/DeviceConfigDialog.h"
#include "dialog/InputSourceConfigDialog.h"
#include "input/ZvDShowDeviceDiscovery.h"
#include "shell/ZvDialogParts.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSpacerItem>
#include <QStackedWidget>
#include <QVBoxLayout>

#include <vector>

namespace {

// The #name selectors confine background and border to the one widget carrying that object name,
// so the pages inside do not inherit them. Renaming the object in BuildForm without changing this
// string loses the style.
const char kDialogStyle[] = "QWidget#ZVInputFormatSetDlg{background-color:#636363;border:2px solid #4d4d4d;}";
const char kTitleBarStyle[] =
    "QWidget#InputFormatSetDlgChildWidget{background-color:#535353;border:2px solid #535353;border-bottom:none;}";
const char kPageButtonStyle[] =
    "QPushButton{min-width:120px;max-width:120px;min-height:28px;max-height:28px;color:#cbcbcb;"
    "font:10pt \"宋体\";background-color:#777777;border:1px solid #636363;border-left:none;border-bottom:none;}"
    "QPushButton:checked{color:#ff6420;background-color:#636363;}";

// Each value is both the position at which the constructor inserts a page and the index the button
// slots select. Positions 0 to 2 are filled.
enum Page { kDeinterlacePage = 0, kDevicePage = 1, kDeckLinkPage = 2, kCameraDelayPage = 3 };

// Reads the project's frame rate under the project mutex; the value is copied out before the lock
// is released. Without a model it falls back to 25. The lock is taken here, so a caller must not
// already hold that mutex unless it is recursive.
int ProjectFrameRate()
{
    ZvProjectModel* model = ZvProjectModel::Instance();
    if (!model)
        return 25;
    QMutexLocker lock(&model->ProjectMutex());
    return model->GetMedia().Fps;
}

// The buttons act as tabs: auto-exclusive checkable buttons under the same parent uncheck one
// another, so no QButtonGroup is needed. Auto-default is switched off because a push button in a
// QDialog would otherwise be triggered by Enter.
QPushButton* MakePageButton(QWidget* parent, const char* name, const QString& text)
{
    auto* button = new QPushButton(text, parent);
    button->setObjectName(QLatin1String(name));
    button->setCheckable(true);
    button->setAutoExclusive(true);
    button->setAutoDefault(false);
    button->setStyleSheet(QString::fromUtf8(kPageButtonStyle));
    return button;
}

} // namespace

// BuildForm has to run first, since the lines after it use the stacked widget and the buttons it
// creates. The descriptor must be stored before the pages are made and before ShowPageButtons
// reads its source kind. All three pages are created whatever the kind, so SlotApply can read
// their flags without null checks.
ZVInputFormatSetDlg::ZVInputFormatSetDlg(ZvInputSourceInfo info, QWidget* parent) : ZVBaseDlg(parent)
{
    BuildForm();
    m_stSourceInfo = info;
    m_pbVidiconDelay->hide();

    const int channel = int(m_stSourceInfo.m_uiIndex);
    m_pDeinterlacePage = new InputSourceConfigDialog(this, nullptr, m_stSourceInfo.m_bDeinterlace);
    m_pDevicePage = new DeviceConfigDialog(channel, m_stSourceInfo.m_strPath, m_stSourceInfo.m_strAudioDevice, this,
                                           nullptr);
    m_pDeckLinkPage = new BlackMagicConfigDialog(channel, m_stSourceInfo.m_strPath, this, nullptr);
    m_pDeckLinkPage->SetDisplayMode(m_stSourceInfo.m_strDeckLinkMode);
    // Inserting in rising order makes each index equal to the current page count, so every page
    // lands exactly at its Page constant.
    stackedWidget->insertWidget(kDeinterlacePage, m_pDeinterlacePage);
    stackedWidget->insertWidget(kDevicePage, m_pDevicePage);
    stackedWidget->insertWidget(kDeckLinkPage, m_pDeckLinkPage);
    stackedWidget->setCurrentIndex(kDeinterlacePage);

    // The handles are kept so that the destructor can cut these links itself.
    m_connections << connect(m_pDevicePage, &DeviceConfigDialog::SignalVedioCaptureFilter, this,
                             &ZVInputFormatSetDlg::SlotOpenFilter)
                  << connect(m_pbDecline, &QPushButton::clicked, this, &ZVInputFormatSetDlg::SlotDecline)
                  << connect(m_pbColorSpace, &QPushButton::clicked, this, &ZVInputFormatSetDlg::SlotColorSpace)
                  << connect(m_pbBalckMagic, &QPushButton::clicked, this, &ZVInputFormatSetDlg::SlotBlackMagic);
    ShowPageButtons();
    m_bChanged = false;
}

// Disconnects while the object is still a complete ZVInputFormatSetDlg. The child widgets are
// deleted later, in the QWidget destructor, when a signal from one of them must no longer reach a
// slot of this class.
ZVInputFormatSetDlg::~ZVInputFormatSetDlg()
{
    for (const QMetaObject::Connection& connection : m_connections)
        disconnect(connection);
}

void ZVInputFormatSetDlg::BuildForm()
{
    setObjectName(QStringLiteral("ZVInputFormatSetDlg"));
    resize(513, 328);
    setWindowTitle(QStringLiteral("ZVInputFormatSetDlg"));
    setStyleSheet(QString::fromUtf8(kDialogStyle));
    verticalLayout_7 = new QVBoxLayout(this);
    verticalLayout_7->setObjectName(QStringLiteral("verticalLayout_7"));
    verticalLayout_7->setSpacing(6);
    // The margin of 2 matches the 2px border in kDialogStyle; with less, the child widgets would
    // cover the border.
    verticalLayout_7->setContentsMargins(2, 2, 2, 2);
    auto* verticalLayout_6 = new QVBoxLayout;
    verticalLayout_6->setSpacing(0);
    verticalLayout_6->addWidget(BuildTitleBar());
    auto* verticalLayout_5 = new QVBoxLayout;
    verticalLayout_5->setSpacing(0);
    verticalLayout_5->addWidget(BuildButtonBar());

    widget_2 = new QWidget(this);
    widget_2->setObjectName(QStringLiteral("widget_2"));
    widget_2->setAttribute(Qt::WA_StyledBackground, true);
    widget_2->setStyleSheet(QStringLiteral("QWidget#widget_2{background-color:#636363;}"));
    auto* verticalLayout_4 = new QVBoxLayout(widget_2);
    verticalLayout_4->setContentsMargins(0, 0, 0, 0);
    auto* verticalLayout_2 = new QVBoxLayout;
    verticalLayout_2->setSpacing(6);
    verticalLayout_2->setContentsMargins(0, 0, 0, 15);
    stackedWidget = new QStackedWidget(widget_2);
    stackedWidget->setObjectName(QStringLiteral("stackedWidget"));
    stackedWidget->setMinimumWidth(395);
    stackedWidget->setStyleSheet(QStringLiteral("QStackedWidget#stackedWidget{background:transparent;}"));
    verticalLayout_2->addWidget(stackedWidget);
    verticalLayout_4->addLayout(verticalLayout_2);
    // The stretch factor gives spare height to the page area, so the button bar keeps its natural
    // height when the dialog grows.
    verticalLayout_5->addWidget(widget_2, 1);
    verticalLayout_6->addLayout(verticalLayout_5, 1);
    verticalLayout_7->addLayout(verticalLayout_6);
}

QWidget* ZVInputFormatSetDlg::BuildTitleBar()
{
    ZvDialogParts::TitleStrip title = ZvDialogParts::MakeTitleStrip(
        this, QStringLiteral("InputFormatSetDlgChildWidget"), 30, QStringLiteral("inputFormatSetLabel"),
        QStringLiteral("输入格式设置"), QStringLiteral("inputFormatSetDlgClosePushButton"));
    InputFormatSetDlgChildWidget = title.strip;
    InputFormatSetDlgChildWidget->setStyleSheet(QString::fromUtf8(kTitleBarStyle));
    title.layout->setContentsMargins(14, 0, 14, 0);
    inputFormatSetLabel = title.title;
    inputFormatSetDlgClosePushButton = title.close;
    return InputFormatSetDlgChildWidget;
}

// All four buttons get the same parent, which is what makes them one exclusive group. The first is
// checked here to agree with the deinterlace page the constructor selects.
QWidget* ZVInputFormatSetDlg::BuildButtonBar()
{
    widget = new QWidget(this);
    widget->setObjectName(QStringLiteral("widget"));
    widget->setAttribute(Qt::WA_StyledBackground, true);
    widget->setStyleSheet(QStringLiteral("QWidget#widget{background-color:#777777;}"));
    auto* verticalLayout_3 = new QVBoxLayout(widget);
    verticalLayout_3->setContentsMargins(0, 0, 0, 0);
    auto* horizontalLayout_2 = new QHBoxLayout;
    horizontalLayout_2->setSpacing(0);
    m_pbDecline = MakePageButton(widget, "m_pbDecline", QStringLiteral("隔行消除"));
    m_pbDecline->setChecked(true);
    m_pbColorSpace = MakePageButton(widget, "m_pbColorSpace", QStringLiteral("设备参数"));
    m_pbBalckMagic = MakePageButton(widget, "m_pbBalckMagic", QStringLiteral("BlackMagic设置"));
    m_pbVidiconDelay = MakePageButton(widget, "m_pbVidiconDelay", QStringLiteral("摄像机延时"));
    for (QPushButton* button : {m_pbDecline, m_pbColorSpace, m_pbBalckMagic, m_pbVidiconDelay})
        horizontalLayout_2->addWidget(button);
    // The expanding spacer takes the leftover width and keeps the buttons to the left; a hidden
    // button takes no room, so the others close up.
    horizontalLayout_2->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    verticalLayout_3->addLayout(horizontalLayout_2);
    return widget;
}

// Starts with both optional buttons shown and removes those that do not fit the source kind. For
// ZV_SOURCE_DECKLINK device becomes false and deckLink stays true, leaving the deinterlace and
// BlackMagic buttons; for a file both become false. The deinterlace button is not touched and
// stays available for every kind.
void ZVInputFormatSetDlg::ShowPageButtons()
{
    bool device = true;
    bool deckLink = true;
    switch (m_stSourceInfo.m_iSourceType) {
    case ZV_SOURCE_DEVICE:
        deckLink = false;
        break;
    case ZV_SOURCE_DECKLINK:
        device = false;
        break;
    case ZV_SOURCE_IMAGE:
    case ZV_SOURCE_FILE:
    case ZV_SOURCE_URL:
        device = deckLink = false;
        break;
    default:
        break;
    }
    m_pbColorSpace->setVisible(device);
    m_pbBalckMagic->setVisible(deckLink);
}

// Changes are taken over before the base class handles the event, so the descriptor and m_bChanged
// are already settled when the window goes away.
void ZVInputFormatSetDlg::closeEvent(QCloseEvent* event)
{
    SlotApply();
    ZVBaseDlg::closeEvent(event);
}

// m_bChanged describes this run alone: it is reset first, so a second run with no page flagged
// leaves it false although the descriptor keeps the earlier values. A page's flag is cleared once
// its values are copied, while the flag of a page that does not fit the source kind is left as it
// is. Two blocks can apply in one run, for example deinterlacing and capture format for a
// ZV_SOURCE_DEVICE source.
void ZVInputFormatSetDlg::SlotApply()
{
    m_bChanged = false;
    if (m_pDeinterlacePage->m_bChanged) {
        m_stSourceInfo.m_bDeinterlace = m_pDeinterlacePage->GetDeinterlace();
        m_bChanged = true;
        m_pDeinterlacePage->m_bChanged = false;
    }
    if (m_stSourceInfo.m_iSourceType == ZV_SOURCE_DECKLINK && m_pDeckLinkPage->m_bChanged) {
        // The frame rate does not come from the page: a confirmed mode change also brings the
        // descriptor to the project's rate at this moment.
        m_stSourceInfo.m_iFrameRate = ProjectFrameRate();
        m_stSourceInfo.m_strDeckLinkMode = m_pDeckLinkPage->GetDisplayMode();
        m_bChanged = true;
        m_pDeckLinkPage->m_bChanged = false;
    }
    if (m_stSourceInfo.m_iSourceType == ZV_SOURCE_DEVICE && m_pDevicePage->m_bChanged) {
        m_stSourceInfo.m_iFrameRate = ProjectFrameRate();
        m_stSourceInfo.m_iHeight = m_pDevicePage->GetHeight();
        m_stSourceInfo.m_iWidth = m_pDevicePage->GetWidth();
        m_stSourceInfo.m_strVideoFormat = m_pDevicePage->GetColorFormat();
        m_stSourceInfo.m_strCaptureOption = m_pDevicePage->GetSampleRate();
        m_bChanged = true;
        m_pDevicePage->m_bChanged = false;
    }
}

// Looks the channel's source up among the video devices by comparing m_strPath with each device
// name, so for this search the path has to hold the exact name. With no match it ends silently.
void ZVInputFormatSetDlg::SlotOpenFilter()
{
    std::vector<ZvVideoDeviceInfo> devices;
    ZvDShowDeviceDiscovery::Instance()->GetVideoDeviceList(devices);
    // Converted once, outside the loop; toStdString yields UTF-8, so a non-ASCII name matches only
    // if the device list is UTF-8 too.
    const std::string name = m_stSourceInfo.m_strPath.toStdString();
    for (const ZvVideoDeviceInfo& device : devices) {
        if (device.name != name)
            continue;
        // Only the first device of the name is tried; its driver offers no settings pages here.
        ZVLOG_INFO("no capture settings pages for %s (%s)", device.name.c_str(), device.devicePath.c_str());
        return;
    }
}

void ZVInputFormatSetDlg::SlotCancle() {}

void ZVInputFormatSetDlg::slotStateChange(int) {}

// This slot and the two after it change only the visible page. The clicked button is already
// checked through the exclusive group, and edits on the page being left are neither applied nor
// discarded here.
void ZVInputFormatSetDlg::SlotDecline()
{
    stackedWidget->setCurrentIndex(kDeinterlacePage);
}

void ZVInputFormatSetDlg::SlotColorSpace()
{
    stackedWidget->setCurrentIndex(kDevicePage);
}

void ZVInputFormatSetDlg::SlotBlackMagic()
{
    stackedWidget->setCurrentIndex(kDeckLinkPage);
}

void ZVInputFormatSetDlg::SlotVidiconDelay()
{
    // There is no camera-delay page: asking for it leaves the current page.
    stackedWidget->setCurrentIndex(kCameraDelayPage);
}
