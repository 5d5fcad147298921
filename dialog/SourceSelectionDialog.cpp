#include "dialog/SourceSelectionDialog.h"

#include "input/ZvDShowDeviceDiscovery.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>

#include <vector>

SourceSelectionDialog::SourceSelectionDialog(const QString& kind, QWidget* parent)
    : QDialog(parent), m_strKind(kind)
{
    setObjectName(QStringLiteral("SourceSelectionDialog"));
    setWindowTitle(QStringLiteral("SourceSelectionDialog"));
    auto* form = new QFormLayout(this);
    m_pVideo = new QComboBox(this);
    m_pVideo->setObjectName(QStringLiteral("videoComboBox"));
    m_pAudio = new QComboBox(this);
    m_pAudio->setObjectName(QStringLiteral("audioComboBox"));
    m_pAudio->addItem(QString());
    if (kind == QLatin1String("device")) {
        ZvDShowDeviceDiscovery* catalogue = ZvDShowDeviceDiscovery::Instance();
        std::vector<ZvVideoDeviceInfo> video;
        catalogue->GetVideoDeviceList(video);
        for (const ZvVideoDeviceInfo& d : video)
            m_pVideo->addItem(QString::fromStdString(d.name));
        std::vector<ZvAudioDeviceInfo> audio;
        catalogue->GetAudioDeviceList(audio);
        for (const ZvAudioDeviceInfo& d : audio)
            m_pAudio->addItem(QString::fromStdString(d.name));
    }
    form->addRow(QStringLiteral("视频设备"), m_pVideo);
    form->addRow(QStringLiteral("音频设备"), m_pAudio);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &SourceSelectionDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    form->addRow(buttons);
}

void SourceSelectionDialog::accept()
{
    // Nothing chosen is no choice: the channel keeps what it has.
    if (m_pVideo->currentText().isEmpty()) {
        reject();
        return;
    }
    m_strVideoName = m_pVideo->currentText();
    m_strAudioName = m_pAudio->currentText();
    QDialog::accept();
}

bool SourceSelectionDialog::HasVideoDevice() const
{
    ZvVideoDeviceInfo device;
    return ZvDShowDeviceDiscovery::Instance()->FindDeckLinkDevice(m_strVideoName.toLocal8Bit().toStdString(),
                                                                  device);
}
