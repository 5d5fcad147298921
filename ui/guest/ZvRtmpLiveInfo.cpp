/*
 * Shows the state of the RTMP output and six addresses, fed by four event bus signals. The status
 * signal decides the whole picture: on loads the addresses from ZvJavaGlobal, off clears
 * addresses, rate and count. The other signals each update their own part in between. The form is
 * built from two row makers, one for value labels and one for address buttons, and all the buttons
 * share a single click slot that works out which one was pressed.
 */
#include "ui/guest/ZvRtmpLiveInfo.h"

#include "core/EventManager.h"
#include "core/ZvLogging.h"
#include "service/ZvJavaGlobal.h"
#include "shell/ZvDialogParts.h"

#include <QApplication>
#include <QClipboard>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

const char* const kTextStyle = "color:#cbcbcb;font:12pt \"宋体\";background:transparent;";

// The title is placed in the group's margin, so margin-top of 5ex is what makes room for it above
// the border.
const char* const kGroupStyle =
    "QGroupBox{font:12pt \"宋体\";color:#cbcbcb;background-color:#3a3a3a;border:1px solid #434343;"
    "border-radius:8px;margin-top:5ex;}"
    "QGroupBox::title{subcontrol-origin:margin;subcontrol-position:top left;left:0px;padding:0px 1px;}";

const char* const kAddressStyle =
    "QPushButton{color:#cbcbcb;font:12pt \"宋体\";text-align:left;padding-left:6px;background-color:#2e2e2e;"
    "border:1px solid #5d5d5d;}"
    "QPushButton:hover{border-color:#ff6420;}";

// Captions of one group share one width: at least `width`, wider when a font needs more.
void AlignCaptions(QGroupBox* group, int width)
{
    // Value labels are children of the same group, so the "caption" property set by the row makers
    // is what tells the captions apart.
    QList<QLabel*> captions;
    for (QLabel* label : group->findChildren<QLabel*>(QString(), Qt::FindDirectChildrenOnly))
        if (label->property("caption").toBool())
            captions << label;
    // The width must be final before any label is fixed, hence two loops. With a width of 80 and
    // size hints of 75 and 96, every caption ends up 96 wide.
    for (QLabel* label : captions)
        width = qMax(width, label->sizeHint().width());
    for (QLabel* label : captions)
        label->setFixedWidth(width);
}

} // namespace

// The slots write straight into the labels and buttons, so the form is built before the bus is
// connected.
ZvRtmpLiveInfo::ZvRtmpLiveInfo(QWidget* parent) : ZVBaseDlg(parent)
{
    BuildForm();
    EventManager* bus = EventManager::instance();
    // The handles are kept so that the destructor can cut exactly these connections.
    m_busConnections << connect(bus, &EventManager::inputRTMPEncodeStauts, this, &ZvRtmpLiveInfo::slotsEncodeStauts)
                     << connect(bus, &EventManager::outputGetRtmpSpeed, this,
                                &ZvRtmpLiveInfo::slotsoutputGetRtmpSpeed)
                     << connect(bus, &EventManager::inputRtmpConnectInfo, this,
                                &ZvRtmpLiveInfo::slotsRtmpConnectInfo)
                     << connect(bus, &EventManager::inputUpdateActivityInfo, this,
                                &ZvRtmpLiveInfo::slotsinputUpdateActivityInfo);
    m_pstConnectCount->setText(QStringLiteral("0"));
    for (QPushButton* b : {m_pushButtonHDL, m_pushButtonHLS, m_pushButtonHLS2_2, m_pushButtonWeb, m_pushButtonWeb_3,
                           m_pushButtonWeb_4}) {
        b->setFlat(true);
        b->setToolTip(QStringLiteral("单击复制地址到剪贴板"));
        connect(b, &QPushButton::clicked, this, &ZvRtmpLiveInfo::CopyUrlToClipboard);
    }
}

// ResetInfo still works here because the child widgets are deleted later, by the base class
// destructor.
ZvRtmpLiveInfo::~ZvRtmpLiveInfo()
{
    ResetInfo();
    for (const QMetaObject::Connection& c : qAsConst(m_busConnections))
        disconnect(c);
    ZVLOG_WARNING("called");
}

void ZvRtmpLiveInfo::BuildForm()
{
    setObjectName(QStringLiteral("ZvRtmpLiveInfo"));
    setWindowTitle(QStringLiteral("活动直播信息"));
    setModal(false);
    resize(770, 494);
    // Lets the style sheet's background and border be painted on this QWidget subclass.
    setAttribute(Qt::WA_StyledBackground, true);
    setStyleSheet(QStringLiteral("QDialog#ZvRtmpLiveInfo{background-color:#636363;border:2px solid #4d4d4d;}"));

    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(2, 2, 2, 15);
    outer->setSpacing(6);
    ZvDialogParts::TitleStrip title = ZvDialogParts::MakeTitleStrip(
        this, QStringLiteral("liveActivityMsgDlgChildWidget"), 30, QStringLiteral("label"),
        QStringLiteral("活动直播信息"), QStringLiteral("liveActivityMsgDlgClosePushButton"));
    outer->addWidget(title.strip);

    auto* body = new QVBoxLayout;
    body->setSpacing(20);
    body->setContentsMargins(20, 10, 20, 0);
    // MakeGroup points this at the layout of the group it just made, so the rows that follow a
    // MakeGroup call land in that group.
    QVBoxLayout* rows = nullptr;
    QGroupBox* output = MakeGroup(QStringLiteral("groupBox_2"), QStringLiteral("RTMP流输出"), &rows);
    output->setMaximumHeight(160);
    m_pRTMPStauts = AddValueRow(output, rows, "label_5", "RTMP状态：", "m_pRTMPStauts", "关闭");
    m_pstConnectCount = AddValueRow(output, rows, "label_4", "连接次数：", "m_pstConnectCount", "0");
    m_pstSpeed = AddValueRow(output, rows, "label_6", "数据传输：", "m_pstSpeed", "0kbps");
    // Has to follow the rows, because it looks up labels that already exist in the group.
    AlignCaptions(output, 80);
    body->addWidget(output);

    QGroupBox* urls = MakeGroup(QStringLiteral("groupBox_3"), QStringLiteral("直播信息（单击地址复制）"), &rows);
    m_pushButtonHLS = AddAddressRow(urls, rows, "label_9", "直播流hls：", "m_pushButtonHLS", false);
    m_pushButtonHDL = AddAddressRow(urls, rows, "label_7", "直播流hdl：", "m_pushButtonHDL", false);
    m_pushButtonHLS2_2 = AddAddressRow(urls, rows, "label_8", "录像流hls：", "m_pushButtonHLS2_2", true);
    m_pushButtonWeb = AddAddressRow(urls, rows, "label_10", "网页ifame地址：", "m_pushButtonWeb", true);
    m_pushButtonWeb_3 = AddAddressRow(urls, rows, "label_21", "RTMP推流地址：", "m_pushButtonWeb_3", true);
    m_pushButtonWeb_4 = AddAddressRow(urls, rows, "label_22", "RTMP观看地址：", "m_pushButtonWeb_4", true);
    AlignCaptions(urls, 120);
    // The stretch gives the spare height to the addresses, as the output group is capped at 160.
    body->addWidget(urls, 1);
    outer->addLayout(body, 1);
}

// The new layout belongs to the group; the caller gets it through rows to fill it and must not
// delete it. rows may not be null.
QGroupBox* ZvRtmpLiveInfo::MakeGroup(const QString& name, const QString& title, QVBoxLayout** rows)
{
    auto* group = new QGroupBox(title, this);
    group->setObjectName(name);
    group->setStyleSheet(QLatin1String(kGroupStyle));
    *rows = new QVBoxLayout(group);
    (*rows)->setSpacing(6);
    (*rows)->setContentsMargins(11, 11, 11, 11);
    return group;
}

// Returns the value label, which the slots update later; the caption is not kept, as its text
// stays fixed.
QLabel* ZvRtmpLiveInfo::AddValueRow(QGroupBox* group, QVBoxLayout* rows, const char* captionName,
                                    const char* caption, const char* valueName, const char* value)
{
    auto* row = new QHBoxLayout;
    // The caption is Chinese text in UTF-8, which a Latin-1 conversion would garble; the object
    // names are plain ASCII.
    auto* label = new QLabel(QString::fromUtf8(caption), group);
    label->setObjectName(QLatin1String(captionName));
    // The mark AlignCaptions searches for. A row without it would keep its own caption width and
    // fall out of line.
    label->setProperty("caption", true);
    label->setStyleSheet(QLatin1String(kTextStyle));
    auto* shown = new QLabel(QString::fromUtf8(value), group);
    shown->setObjectName(QLatin1String(valueName));
    shown->setStyleSheet(QLatin1String(kTextStyle));
    row->addWidget(label);
    row->addWidget(shown, 1);
    rows->addLayout(row);
    return shown;
}

// The button starts without text and gets it from ShowUrls. Its text is the address itself, which
// is what a click copies.
QPushButton* ZvRtmpLiveInfo::AddAddressRow(QGroupBox* group, QVBoxLayout* rows, const char* captionName,
                                           const char* caption, const char* buttonName, bool wide)
{
    auto* row = new QHBoxLayout;
    auto* label = new QLabel(QString::fromUtf8(caption), group);
    label->setObjectName(QLatin1String(captionName));
    label->setProperty("caption", true);
    label->setStyleSheet(QLatin1String(kTextStyle));
    auto* button = new QPushButton(group);
    button->setObjectName(QLatin1String(buttonName));
    button->setFixedHeight(32);
    if (wide)
        button->setMinimumWidth(580);
    button->setCursor(Qt::PointingHandCursor);
    button->setStyleSheet(QLatin1String(kAddressStyle));
    row->addWidget(label);
    row->addWidget(button, 1);
    rows->addLayout(row);
    return button;
}

// Leaves the status label alone, so each caller that means "stopped" sets that label itself, as
// ClearInfo and slotsEncodeStauts do.
void ZvRtmpLiveInfo::ResetInfo()
{
    for (QPushButton* b : {m_pushButtonHDL, m_pushButtonHLS, m_pushButtonHLS2_2, m_pushButtonWeb, m_pushButtonWeb_3,
                           m_pushButtonWeb_4})
        b->setText(QString());
    m_pstSpeed->setText(QStringLiteral("0 kbps"));
    m_pstConnectCount->setText(QStringLiteral("0"));
}

void ZvRtmpLiveInfo::ClearInfo()
{
    m_pRTMPStauts->setText(QStringLiteral("关闭"));
    ResetInfo();
}

// An empty address blanks its button, and CopyUrlToClipboard ignores a blank one. With
// withPushAndWatch false the push and watch buttons keep the text they had.
void ZvRtmpLiveInfo::ShowUrls(const ActivityUrlGroup& urls, bool withPushAndWatch)
{
    m_pushButtonHDL->setText(urls.hdlUrl);
    m_pushButtonHLS->setText(urls.hlsUrl);
    m_pushButtonHLS2_2->setText(urls.recordUrl);
    m_pushButtonWeb->setText(urls.iframeUrl);
    if (!withPushAndWatch)
        return;
    m_pushButtonWeb_3->setText(urls.pushUrl);
    m_pushButtonWeb_4->setText(urls.rtmpUrl);
}

// Reads the activity afresh on each call instead of caching it, so the panel shows what the
// session holds at that moment.
void ZvRtmpLiveInfo::ShowActivityUrls()
{
    Activity current;
    ZvJavaGlobal::instance()->GetActivity(current);
    ShowUrls(current.urlGroup, true);
}

// A repeated "on" status loads the addresses again but does not touch the rate or the connection
// count.
void ZvRtmpLiveInfo::slotsEncodeStauts(const OutputEvents::EncodeStauts& status)
{
    if (!status.rtmpOn) {
        m_pRTMPStauts->setText(QStringLiteral("关闭"));
        ResetInfo();
        return;
    }
    m_pRTMPStauts->setText(QStringLiteral("开启"));
    ShowActivityUrls();
}

// Shows the count as reported; nothing is added up here.
void ZvRtmpLiveInfo::slotsRtmpConnectInfo(const OutputEvents::RtmpConnectInfo& info)
{
    m_pstConnectCount->setText(QString::number(info.iReconnectCount));
}

// Formats with six significant digits: 1234.5678 shows as 1234.57, while values from a million up
// switch to exponent form, 1234567 giving 1.23457e+06.
void ZvRtmpLiveInfo::slotsoutputGetRtmpSpeed(const double& kbps, int)
{
    // The last report of any RTMP output is shown.
    m_pstSpeed->setText(QStringLiteral("%1 kbps").arg(kbps, 0, 'g', 6));
}

// Depends on sender(), so it works as the target of a click signal; a plain call from outside a
// slot gets null and returns.
void ZvRtmpLiveInfo::CopyUrlToClipboard()
{
    auto* button = qobject_cast<QPushButton*>(sender());
    if (!button || button->text().isEmpty())
        return;
    // Only the six address buttons may copy, so connecting another button to this slot has no
    // effect.
    for (QPushButton* b : {m_pushButtonHDL, m_pushButtonHLS, m_pushButtonHLS2_2, m_pushButtonWeb, m_pushButtonWeb_3,
                           m_pushButtonWeb_4})
        if (b == button) {
            // Clipboard mode is the ordinary copy and paste buffer, not the mouse selection X11
            // has besides it.
            QApplication::clipboard()->setText(button->text(), QClipboard::Clipboard);
            return;
        }
}

void ZvRtmpLiveInfo::slotsinputUpdateActivityInfo(const Activity& activity)
{
    // Without a running push the panel stays as the stop left it, blank. During one, the push and
    // watch addresses loaded at the start are kept and the other four are replaced.
    if (!ZvJavaGlobal::instance()->IsLiveRunning())
        return;
    ShowUrls(activity.urlGroup, false);
}
