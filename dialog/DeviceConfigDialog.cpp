/*
 * Offers a capture device's sizes, colour formats and sample rates, and keeps the confirmed choice
 * apart from what the lists show. FillResolutions adds the size texts to the list and records
 * their numbers in m_resolutions, so onAccept can turn the chosen text back into width and height
 * without parsing it. SetCurrentFormat works the other way, from numbers to a row. Both buttons
 * close through CloseOwnerOrSelf, and the owner, held as a plain pointer, has to outlive the page.
 */
#include "dialog/DeviceConfigDialog.h"

#include "core/ZvLogging.h"
#include "dialog/ZvDeviceDialogParts.h"
#include "input/ZvDShowDeviceDiscovery.h"
#include "shell/ZVMessageBoxDlg.h"

#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QShowEvent>
#include <QSpacerItem>
#include <QVBoxLayout>

namespace {

// First entry of the three lists and also a key in m_resolutions. It is UTF-8 text, hence fromUtf8
// wherever it is used. For colour format and sample rate the confirmed value is this very word, so
// whoever reads the getters has to recognise it.
const char kAutomatic[] = "自动";

const char kFilterStyle[] =
    "QPushButton{min-height:30px;max-height:30px;min-width:140px;color:#cbcbcb;background-color:#676767;"
    "border:1px solid #434343;border-radius:3px;font:12pt \"宋体\";}"
    "QPushButton:hover{background-color:#737373;}"
    "QPushButton:pressed{background-color:#3a3a3a;}";

// Euclid's algorithm: the pair is replaced by the divisor and the remainder until the remainder is
// 0. For 1920 and 1080 it passes through (1080, 840), (840, 240), (240, 120) and (120, 0) and
// returns 120. Two positive inputs give at least 1, so the caller can divide by the result.
unsigned Gcd(unsigned a, unsigned b)
{
    while (b != 0) {
        const unsigned r = a % b;
        a = b;
        b = r;
    }
    return a;
}

// Selects the entry with exactly this text; an empty or unknown text changes nothing.
void SelectText(QComboBox* box, const QString& text)
{
    if (text.isEmpty())
        return;
    const int index = box->findText(text, Qt::MatchExactly | Qt::MatchCaseSensitive);
    if (index >= 0)
        box->setCurrentIndex(index);
}

} // namespace

DeviceConfigDialog::DeviceConfigDialog(int channel, const QString& videoDevice, const QString& audioDevice,
                                       QWidget* owner, QWidget* parent)
    : QDialog(parent), m_iChannel(channel), m_strVideoDevice(videoDevice), m_strAudioDevice(audioDevice),
      m_pOwner(owner)
{
    // The form comes first, since the steps below use the combos it creates.
    BuildForm();
    FillResolutions();
    m_pstColorSpaceList->addItems({QString::fromUtf8(kAutomatic), QStringLiteral("RGB32"), QStringLiteral("RGB24"),
                                   QStringLiteral("YUY2")});
    m_pstSampleRateList->addItems({QString::fromUtf8(kAutomatic), QStringLiteral("8000"), QStringLiteral("11025"),
                                   QStringLiteral("16000"), QStringLiteral("22050"), QStringLiteral("32000"),
                                   QStringLiteral("44100"), QStringLiteral("48000"), QStringLiteral("96000")});
    for (QComboBox* box : {m_pstResolutionList, m_pstColorSpaceList, m_pstSampleRateList})
        box->setCurrentIndex(0);
    connect(m_pstStartButton, &QPushButton::clicked, this, &DeviceConfigDialog::onAccept);
    connect(m_pstCloseButton, &QPushButton::clicked, this, &DeviceConfigDialog::onClose);
    // Signal connected to signal: a click is passed on to the owner without any slot of this page
    // running.
    connect(m_pbFilter, &QPushButton::clicked, this, &DeviceConfigDialog::SignalVedioCaptureFilter);
}

DeviceConfigDialog::~DeviceConfigDialog()
{
    ZVLOG_WARNING("called");
}

QString DeviceConfigDialog::ResolutionText(int width, int height)
{
    unsigned across = 0;
    unsigned down = 0;
    // Both sides must be positive before dividing. 720 and 576 have the divisor 144, which gives
    // "720 x 576(5:4)". The text doubles as the key in m_resolutions, so list and map have to take
    // it from this function.
    if (width > 0 && height > 0) {
        const unsigned divisor = Gcd(unsigned(width), unsigned(height));
        across = unsigned(width) / divisor;
        down = unsigned(height) / divisor;
    }
    return QString::asprintf("%u x %u(%u:%u)", unsigned(width), unsigned(height), across, down);
}

void DeviceConfigDialog::BuildForm()
{
    setObjectName(QStringLiteral("DeviceConfigDialog"));
    setWindowTitle(QStringLiteral("设备参数配置"));
    resize(383, 261);
    ZvDeviceDialogParts::PaintPageBackground(this);
    using namespace ZvDeviceDialogParts;
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(20, 14, 20, 10);
    auto* grid = new QGridLayout;
    grid->setHorizontalSpacing(10);
    grid->setVerticalSpacing(10);
    label = MakeFormLabel(this, "label", QStringLiteral("分辨率:"));
    label_2 = MakeFormLabel(this, "label_2", QStringLiteral("颜色空间："));
    label_3 = MakeFormLabel(this, "label_3", QStringLiteral("采样频率："));
    m_pstResolutionList = MakeCombo(this, "m_pstResolutionList", 150, false);
    m_pstColorSpaceList = MakeCombo(this, "m_pstColorSpaceList", 150, false);
    m_pstSampleRateList = MakeCombo(this, "m_pstSampleRateList", 150, false);
    const QList<QPair<QLabel*, QComboBox*>> rows = {{label, m_pstResolutionList},
                                                    {label_2, m_pstColorSpaceList},
                                                    {label_3, m_pstSampleRateList}};
    for (int i = 0; i < rows.size(); ++i) {
        grid->addWidget(rows[i].first, i, 0);
        grid->addWidget(rows[i].second, i, 1);
    }
    grid->setColumnStretch(1, 1);
    layout->addLayout(grid);
    auto* filterRow = new QHBoxLayout;
    m_pbFilter = new QPushButton(QStringLiteral("视频捕捉过滤器"), this);
    m_pbFilter->setObjectName(QStringLiteral("m_pbFilter"));
    m_pbFilter->setCheckable(false);
    // Buttons in a QDialog are auto-default unless told otherwise; switching it off keeps Return
    // from opening the driver settings.
    m_pbFilter->setAutoDefault(false);
    m_pbFilter->setStyleSheet(QString::fromUtf8(kFilterStyle));
    filterRow->addWidget(m_pbFilter);
    filterRow->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    layout->addLayout(filterRow);
    layout->addItem(new QSpacerItem(20, 10, QSizePolicy::Minimum, QSizePolicy::Expanding));
    line_2 = MakeLine(this, "line_2");
    layout->addWidget(line_2);
    m_pstStartButton = MakeConfirmButton(this, "m_pstStartButton");
    m_pstCloseButton = MakeCancelButton(this, "m_pstCloseButton");
    layout->addLayout(MakeButtonRow(m_pstStartButton, m_pstCloseButton));
}

void DeviceConfigDialog::FillResolutions()
{
    const QString automatic = QString::fromUtf8(kAutomatic);
    m_pstResolutionList->addItem(automatic);
    // The automatic row is recorded as 0 x 0, so onAccept and SetCurrentFormat need no special
    // case for it.
    m_resolutions.insert(automatic, qMakePair(0, 0));
    ZvVideoDeviceInfo device;
    // The catalogue is searched with the device name in the local 8-bit encoding, not in UTF-8.
    if (!ZvDShowDeviceDiscovery::Instance()->FindVideoDevice(m_strVideoDevice.toLocal8Bit().toStdString(), device))
        return;
    for (const ZvVideoFormatInfo& format : device.formats) {
        const QString text = ResolutionText(format.width, format.height);
        m_pstResolutionList->addItem(text);
        // Two formats of the same size produce two equal rows but one map entry; either row leads
        // to the same numbers.
        m_resolutions.insert(text, qMakePair(int(format.width), int(format.height)));
    }
}

void DeviceConfigDialog::SetCurrentFormat(int width, int height, const QString& colorFormat,
                                          const QString& sampleRate)
{
    m_iWidth = width;
    m_iHeight = height;
    m_strColorFormat = colorFormat;
    m_strSampleRate = sampleRate;
    // Rows are compared by their numbers, not their text, and the first match wins: 0 and 0 select
    // the automatic row. The fallback pair (-1, -1) keeps a row without a map entry from passing
    // as 0 x 0. If no row matches, the selection stays and the getters return the given size until
    // OK.
    for (int i = 0; i < m_pstResolutionList->count(); ++i) {
        if (m_resolutions.value(m_pstResolutionList->itemText(i), qMakePair(-1, -1)) == qMakePair(width, height)) {
            m_pstResolutionList->setCurrentIndex(i);
            break;
        }
    }
    SelectText(m_pstColorSpaceList, colorFormat);
    SelectText(m_pstSampleRateList, sampleRate);
}

void DeviceConfigDialog::onAccept()
{
    // The shown text is looked up to get its numbers: "1280 x 720(16:9)" yields 1280 and 720, the
    // automatic entry 0 and 0. Everything is stored before the owner is closed, so it can read the
    // result at that moment.
    m_strResolution = m_pstResolutionList->currentText();
    const auto row = m_resolutions.constFind(m_strResolution);
    if (row != m_resolutions.constEnd()) {
        m_iWidth = row->first;
        m_iHeight = row->second;
    }
    m_bChanged = true;
    m_strColorFormat = m_pstColorSpaceList->currentText();
    m_strSampleRate = m_pstSampleRateList->currentText();
    ZVMessageBoxDlg::ShowMessage(this, QStringLiteral("提示"), QStringLiteral("设置成功"), QDialogButtonBox::Yes,
                                 QDialogButtonBox::Ok);
    CloseOwnerOrSelf();
}

void DeviceConfigDialog::onClose()
{
    CloseOwnerOrSelf();
}

void DeviceConfigDialog::CloseOwnerOrSelf()
{
    if (m_pOwner)
        m_pOwner->close();
    else
        close();
}

void DeviceConfigDialog::showEvent(QShowEvent* event)
{
    // m_strResolution is empty until the first OK, and SelectText ignores an empty text, so a size
    // row picked by SetCurrentFormat survives the showing.
    SelectText(m_pstResolutionList, m_strResolution);
    SelectText(m_pstColorSpaceList, m_strColorFormat);
    SelectText(m_pstSampleRateList, m_strSampleRate);
    event->accept();
}

// The ownerless branch calls the base class and not close(), because QDialog handles the close
// event of a visible dialog by calling reject() again.
void DeviceConfigDialog::reject()
{
    if (m_pOwner)
        m_pOwner->close();
    else
        QDialog::reject();
}
