/*
 * Builds a frameless modal picker for a picture and a sound source and turns the operator's choice
 * into two names for the opener. The constructor lays out the form, fills the boxes for the given
 * kind and then connects the signals. Special entries open a file chooser whose result is written
 * to both boxes. onOk reads the box texts, replaces the text of a live with its stream address and
 * accepts, so the getters are meant to be read after that. The lives it searches are the copy
 * taken while the boxes were filled.
 */
#include "dialog/SourceSelectionDialog.h"

#include "config/ZvMainConfiguration.h"
#include "core/ZvLogging.h"
#include "core/ZvUrlMask.h"
#include "dialog/ZvDeviceDialogParts.h"
#include "input/ZvDShowDeviceDiscovery.h"
#include "service/ZvJavaGlobal.h"
#include "shell/ZvDialogParts.h"
#include "shell/ZvFileChooser.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListView>
#include <QMouseEvent>
#include <QPushButton>
#include <QSpacerItem>
#include <QVBoxLayout>

#include <vector>

namespace {

const char kFileSource[] = "File Source...";
const char kImageSource[] = "Image Source...";
const char kVideoFilter[] =
    "视频文件(*.mp4; *.rm; *.rmvb; *.avi; *.mkv; *.flv; *.3gp; *.mpg; *.mov; *.ts; *.mp3)";
const char kImageFilter[] = "图片文件(*.png; *.jpg; *.bmp)";

// The selector matches the object name, so this text and the setObjectName() call in BuildForm
// must change together, or the dialog loses its background and border.
const char kDialogStyle[] = "QDialog#SourceSelectionDialog{background-color:#636363;border:2px solid #4d4d4d;}";
const char kTitleBarStyle[] =
    "QWidget#SourceSelectionDialogChildWidget{background-color:#535353;border:2px solid #4d4d4d;"
    "border-bottom:none;}";

} // namespace

SourceSelectionDialog::SourceSelectionDialog(const QString& kind, QWidget* parent)
    : QDialog(parent), m_strKind(kind)
{
    // The boxes must exist before FillForKind adds entries to them and before their signals are
    // connected.
    BuildForm();
    // Dialog, frameless and system menu on top of what the window had.
    setWindowFlags(windowFlags() | Qt::Dialog | Qt::FramelessWindowHint | Qt::WindowSystemMenuHint);
    // For the image kind this runs the file chooser right here, so the constructor does not return
    // until the chooser is closed.
    FillForKind();
    // textActivated comes from the operator's choice and not from setEditText(), so the handlers
    // can write to both boxes without setting each other off.
    connect(m_pstVideoSourceCombo, &QComboBox::textActivated, this,
            &SourceSelectionDialog::videoActivated);
    connect(m_pstAudioSourceCombo, &QComboBox::textActivated, this,
            &SourceSelectionDialog::audioActivated);
    connect(m_pstOkButton, &QPushButton::clicked, this, &SourceSelectionDialog::onOk);
    connect(m_pstCancelButton, &QPushButton::clicked, this, &SourceSelectionDialog::onCancel);
    // Nothing chosen, an empty edit text; each box gets a fresh plain list as its pop-up.
    for (QComboBox* box : {m_pstVideoSourceCombo, m_pstAudioSourceCombo}) {
        // Qt makes the first item added to an empty box the current one, so the selection is
        // cleared after filling; done earlier, it would come back.
        box->setCurrentIndex(-1);
        box->setView(new QListView(box));
    }
}

SourceSelectionDialog::~SourceSelectionDialog()
{
    ZVLOG_WARNING("called");
}

// FillForKind lists the lives through these two functions and onOk compares against them, so a
// changed mark stays in step on both sides.
QString SourceSelectionDialog::OnlineEntry(const QString& name)
{
    return QStringLiteral("在线 -- ") + name;
}

QString SourceSelectionDialog::OfflineEntry(const QString& name)
{
    return QStringLiteral("不在线 -- ") + name;
}

void SourceSelectionDialog::BuildForm()
{
    setObjectName(QStringLiteral("SourceSelectionDialog"));
    resize(506, 270);
    setWindowTitle(QStringLiteral("SourceSelectionDialog"));
    setStyleSheet(QString::fromUtf8(kDialogStyle));
    auto* outer = new QVBoxLayout(this);
    // The margin equals the 2 px border of the style sheet and keeps the children from covering
    // it.
    outer->setContentsMargins(2, 2, 2, 2);
    outer->setSpacing(0);

    ZvDialogParts::TitleStrip title =
        ZvDialogParts::MakeTitleStrip(this, QStringLiteral("SourceSelectionDialogChildWidget"), 30,
                                      QStringLiteral("label"), QStringLiteral("选择音视频设备"),
                                      QStringLiteral("SourceSelectionDialogClosePushButton"));
    SourceSelectionDialogChildWidget = title.strip;
    SourceSelectionDialogChildWidget->setStyleSheet(QString::fromUtf8(kTitleBarStyle));
    label = title.title;
    label->setFixedHeight(32);
    SourceSelectionDialogClosePushButton = title.close;
    outer->addWidget(SourceSelectionDialogChildWidget);

    m_pWidgetContent = new QWidget(this);
    m_pWidgetContent->setObjectName(QStringLiteral("m_pWidgetContent"));
    auto* rows = new QVBoxLayout(m_pWidgetContent);
    rows->setContentsMargins(20, 20, 20, 20);
    rows->setSpacing(16);
    using namespace ZvDeviceDialogParts;
    m_pstVideoDevice = MakeFormLabel(m_pWidgetContent, "m_pstVideoDevice", QStringLiteral("视频设备："));
    m_pstVideoSourceCombo = MakeCombo(m_pWidgetContent, "m_pstVideoSourceCombo", 104, true);
    m_pstAudioDevice = MakeFormLabel(m_pWidgetContent, "m_pstAudioDevice", QStringLiteral("音频设备："));
    m_pstAudioSourceCombo = MakeCombo(m_pWidgetContent, "m_pstAudioSourceCombo", 104, true);
    for (QComboBox* box : {m_pstVideoSourceCombo, m_pstAudioSourceCombo})
        box->setContextMenuPolicy(Qt::NoContextMenu);
    for (auto pair : {qMakePair(m_pstVideoDevice, m_pstVideoSourceCombo),
                      qMakePair(m_pstAudioDevice, m_pstAudioSourceCombo)}) {
        auto* row = new QHBoxLayout;
        pair.first->setFixedWidth(110);
        row->addWidget(pair.first);
        // The stretch gives the box the width that the 110 px label leaves over; its own 104 px is
        // just a minimum.
        row->addWidget(pair.second, 1);
        rows->addLayout(row);
    }
    // Takes up the spare height, so the buttons stay at the bottom when the dialog is taller, as
    // with the 400 px of the url kind.
    rows->addItem(new QSpacerItem(20, 10, QSizePolicy::Minimum, QSizePolicy::Expanding));
    m_pstOkButton = MakeConfirmButton(m_pWidgetContent, "m_pstOkButton");
    m_pstCancelButton = MakeCancelButton(m_pWidgetContent, "m_pstCancelButton");
    rows->addLayout(MakeButtonRow(m_pstOkButton, m_pstCancelButton));
    outer->addWidget(m_pWidgetContent, 1);
}

void SourceSelectionDialog::FillForKind()
{
    if (m_strKind == QLatin1String("device")) {
        setWindowTitle(QStringLiteral("选择音视频设备"));
        m_pstVideoDevice->setText(QStringLiteral("视频设备"));
        m_pstAudioDevice->setText(QStringLiteral("音频设备"));
        // Nothing is copied while nobody is logged in.
        ZvJavaGlobal::instance()->GetLiveList(m_lives);
        for (const Activity& live : m_lives) {
            // The id decides the mark: a live named A with id 7 reads "在线 -- A", with id 0 it
            // reads "不在线 -- A".
            const QString entry = live.id != 0 ? OnlineEntry(live.name) : OfflineEntry(live.name);
            m_pstVideoSourceCombo->addItem(entry);
            m_pstAudioSourceCombo->addItem(entry);
        }
        FillDevices();
    } else if (m_strKind == QLatin1String("file")) {
        setWindowTitle(QStringLiteral("选择文件"));
        m_pstVideoDevice->setText(QStringLiteral("视频文件地址"));
        // The audio box is hidden but still in use: ChooseInto writes the chosen file to it as
        // well, and onOk reads the audio name from it.
        m_pstAudioDevice->hide();
        m_pstAudioSourceCombo->hide();
        m_pstAudioDevice->setText(QStringLiteral("音频文件地址"));
        m_pstVideoSourceCombo->addItem(QLatin1String(kFileSource));
        m_pstAudioSourceCombo->addItem(QLatin1String(kFileSource));
    } else if (m_strKind == QLatin1String("image")) {
        const QString file = ChooseFile(QStringLiteral("打开图片文件"), QString::fromUtf8(kImageFilter));
        if (!file.isEmpty()) {
            m_strVideoName = file;
            m_strAudioName = file;
        }
    } else if (m_strKind == QLatin1String("url")) {
        setWindowTitle(QStringLiteral("输入网络地址:"));
        m_pstVideoDevice->setText(QStringLiteral("视频网络地址"));
        // Here the hidden audio box plays no part, as onOk copies the trimmed address to both
        // names.
        m_pstAudioDevice->hide();
        m_pstAudioSourceCombo->hide();
        m_pstAudioDevice->setText(QStringLiteral("音频网络地址"));
        resize(500, 400);
    }
}

void SourceSelectionDialog::FillDevices()
{
    ZvDShowDeviceDiscovery* catalogue = ZvDShowDeviceDiscovery::Instance();
    std::vector<ZvVideoDeviceInfo> video;
    catalogue->GetVideoDeviceList(video);
    for (const ZvVideoDeviceInfo& device : video)
        m_pstVideoSourceCombo->addItem(QString::fromStdString(device.name));
    std::vector<ZvAudioDeviceInfo> audio;
    catalogue->GetAudioDeviceList(audio);
    for (const ZvAudioDeviceInfo& device : audio)
        m_pstAudioSourceCombo->addItem(QString::fromStdString(device.name));
}

QString SourceSelectionDialog::ChooseFile(const QString& caption, const QString& filter)
{
    ZvMainConfiguration* config = main_configuration();
    const QString start = config ? config->m_strLastFolder : QString();
    // The folder goes to a local first, so a cancelled chooser leaves the remembered folder as it
    // was. Without a configuration the chooser gets an empty start path and nothing is remembered.
    QString folder;
    const QString file = ZvFileChooser::ChooseOne(this, caption, start, filter, &folder);
    if (!file.isEmpty() && config)
        config->m_strLastFolder = folder;
    return file;
}

void SourceSelectionDialog::ChooseInto(const QString& caption, const QString& filter)
{
    const QString file = ChooseFile(caption, filter);
    if (file.isEmpty())
        return;
    m_pstVideoSourceCombo->addItem(file);
    m_pstAudioSourceCombo->addItem(file);
    // Adding an item does not select it, so the text is set explicitly. For an editable box
    // currentText() returns this text, which is how the path reaches onOk.
    m_pstVideoSourceCombo->setEditText(file);
    m_pstAudioSourceCombo->setEditText(file);
}

void SourceSelectionDialog::videoActivated(const QString& text)
{
    if (text == QLatin1String(kFileSource))
        ChooseInto(QStringLiteral("打开视频文件"), QString::fromUtf8(kVideoFilter));
    else if (text.contains(QLatin1String("Blackmagic")))
        // A card brings its own sound: the audio box follows the video box.
        m_pstAudioSourceCombo->setEditText(m_pstVideoSourceCombo->currentText());
    else if (text == QLatin1String(kImageSource))
        ChooseInto(QStringLiteral("打开图片文件"), QStringLiteral("图片文件(*.png;*.jpg; *.bmp)"));
}

void SourceSelectionDialog::audioActivated(const QString& text)
{
    if (text == QLatin1String(kFileSource))
        ChooseInto(QStringLiteral("打开视频文件"), QString::fromUtf8(kVideoFilter));
    else if (text == QLatin1String(kImageSource))
        ChooseInto(QStringLiteral("打开图片文件"), QString::fromUtf8(kImageFilter));
}

void SourceSelectionDialog::onOk()
{
    if (m_strKind == QLatin1String("url")) {
        // Blanks around a typed address are dropped. The other kinds keep the text exactly as
        // shown, because devices and lives are looked up by it.
        m_strVideoName = m_pstVideoSourceCombo->currentText().trimmed();
        m_strAudioName = m_strVideoName;
    } else {
        m_strVideoName = m_pstVideoSourceCombo->currentText();
        m_strAudioName = m_pstAudioSourceCombo->currentText();
    }
    // The lives are filled for the device kind alone, so for the other kinds this loop has nothing
    // to go through.
    for (const Activity& live : m_lives) {
        // Whole texts are compared: "不在线 -- A" contains "在线 -- A", so a search for a part would
        // mix up the two marks. A typed text equal to an entry counts as that live too.
        if (m_strVideoName != OfflineEntry(live.name) && m_strVideoName != OnlineEntry(live.name))
            continue;
        // The one address serves both picture and sound, so whatever the audio box shows is
        // dropped for a live.
        m_strVideoName = live.urlGroup.hdlUrl.trimmed();
        m_strAudioName = m_strVideoName;
        m_bActivity = true;
        // This can be 0 for a live that is not online, so IsActivitySource(), not the id, tells
        // whether a live was chosen.
        m_ullActivityId = live.id;
        break;
    }
    // A live's address may carry a token in its query: it is logged masked.
    const QString video = m_bActivity ? MaskUrl(m_strVideoName) : m_strVideoName;
    const QString audio = m_bActivity ? MaskUrl(m_strAudioName) : m_strAudioName;
    ZVLOG_WARNING("m_strVideoName:%s,m_strAudioName:%s.", video.toUtf8().constData(), audio.toUtf8().constData());
    // Comes last, because exec() then returns to the opener and the getters must already hold the
    // results.
    accept();
}

void SourceSelectionDialog::onCancel()
{
    // Closing a visible QDialog ends in reject(), so exec() returns Rejected and nothing from the
    // boxes is taken over.
    close();
}

// Looks the stored name up in the catalogue at each call and drops the record found, since a yes
// or no is enough. Ask after OK, when onOk has stored the name.
bool SourceSelectionDialog::HasVideoDevice() const
{
    ZvVideoDeviceInfo device;
    return ZvDShowDeviceDiscovery::Instance()->FindDeckLinkDevice(m_strVideoName.toLocal8Bit().toStdString(),
                                                                  device);
}

void SourceSelectionDialog::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        m_bDragging = true;
    // Keeps the distance from the window's corner to the cursor. Pressed at (500,300) with the
    // window at (400,200) it is (100,100); a move to (520,310) then puts the window at (420,210).
    m_dragOffset = event->globalPos() - pos();
    QDialog::mousePressEvent(event);
}

void SourceSelectionDialog::mouseReleaseEvent(QMouseEvent* event)
{
    // Releasing any button ends the drag, not just the left one.
    m_bDragging = false;
    QDialog::mouseReleaseEvent(event);
}

void SourceSelectionDialog::mouseMoveEvent(QMouseEvent* event)
{
    if (m_bDragging)
        move(event->globalPos() - m_dragOffset);
    QDialog::mouseMoveEvent(event);
}
