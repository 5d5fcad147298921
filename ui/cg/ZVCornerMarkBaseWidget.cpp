/*
 * Keeps one overlay record for a corner picture and sends it again when the picture, place or
 * scale changes. A path from the project or the file chooser goes through LoadPicture, which reads
 * the picture, fits it and sets the record's size. SendToTargets then places it and passes the
 * record on with the state of the two check boxes. Changing a box sends the record as last placed.
 * A new path reaches the project only when SavePicturePath is called.
 */
#include "ui/cg/ZVCornerMarkBaseWidget.h"

#include "core/ZvProjectModel.h"
#include "shell/ZvFileChooser.h"

#include <QCheckBox>
#include <QDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QImageReader>
#include <QLabel>
#include <QLineEdit>
#include <QMutexLocker>
#include <QPushButton>

#include <algorithm>

#include "ui/layout/ZVLocationSetDlg.h"
#include "ui/cg/ZvLocalOverlaySend.h"

namespace {

// These limits apply before the scale from the position dialog, so a scale above 1 can make the
// logo larger than this.
constexpr int kLargestWidth = 320;
constexpr int kLargestHeight = 240;

// Without a project model this is QSize(), which is -1 by -1, and the positions are worked out
// from that.
QSize MediaSize()
{
    if (ZvProjectModel* model = ZvProjectModel::Instance())
        return QSize(model->GetMedia().GetWidth(), model->GetMedia().GetHeight());
    return QSize();
}

QPushButton* PlaceButton(QWidget* parent, const QString& name, const QString& text)
{
    auto* button = new QPushButton(text, parent);
    button->setObjectName(name);
    button->setMinimumSize(62, 30);
    return button;
}

} // namespace

// The order matters: BuildForm creates the label and path field used below, and m_nIndex must be
// set before the dialog takes it as owner number and LoadFromProject uses it to find the entry.
// The check boxes are connected after the first load.
ZVCornerMarkBaseWidget::ZVCornerMarkBaseWidget(int index, QWidget* parent) : QWidget(parent)
{
    BuildForm();
    m_stCGInfo.nCGType = 2;
    m_nIndex = index;
    auto* location = new ZVLocationSetDlg(this, 0, m_nIndex, false);
    connect(location, &ZVLocationSetDlg::signalChangeSize, this, &ZVCornerMarkBaseWidget::slotinputChangeSize);
    m_pLocationSetDlg = location;
    label->setText(QString::number(index));
    LoadFromProject();

    connect(PGMcheckBox, &QCheckBox::stateChanged, this, &ZVCornerMarkBaseWidget::SlotPGMCheckBox);
    connect(PVMcheckBox, &QCheckBox::stateChanged, this, &ZVCornerMarkBaseWidget::SlotPVMCheckBox);
    connect(m_pbChosePic, &QPushButton::clicked, this, &ZVCornerMarkBaseWidget::SlotChosePic);
    connect(left_topPushButton, &QPushButton::clicked, this, &ZVCornerMarkBaseWidget::SlotLeftTop);
    connect(right_topPushButton, &QPushButton::clicked, this, &ZVCornerMarkBaseWidget::SlotRightTop);
    connect(left_bottomPushButton, &QPushButton::clicked, this, &ZVCornerMarkBaseWidget::SlotLeftBottom);
    connect(right_bottomPushButton, &QPushButton::clicked, this, &ZVCornerMarkBaseWidget::SlotRightBottom);
    connect(user_definePushButton, &QPushButton::clicked, this, &ZVCornerMarkBaseWidget::userDefinePositionSlot);
}

ZVCornerMarkBaseWidget::~ZVCornerMarkBaseWidget()
{
    // No take-off records while the panel is torn down.
    disconnect(PGMcheckBox, nullptr, this, nullptr);
    disconnect(PVMcheckBox, nullptr, this, nullptr);
    // Deleting the dialog here is compatible with Qt's ownership: a QObject deleted early leaves
    // its parent's child list and is not deleted a second time.
    delete m_pLocationSetDlg;
}

void ZVCornerMarkBaseWidget::BuildForm()
{
    setObjectName(QStringLiteral("ZVCornerMarkBaseWidget"));
    resize(852, 44);
    setMinimumSize(0, 0);
    // Needed for Qt to paint a style sheet background on a QWidget subclass.
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(QStringLiteral("background-color: rgb(52, 52, 52);"
                                 "QCheckBox,QLabel{color:#b7b7b7;}"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(10, 6, 10, 6);
    label = new QLabel(this);
    label->setObjectName(QStringLiteral("label"));
    label->setFixedSize(32, 32);
    label->setStyleSheet(QStringLiteral("color:#b7b7b7;"));
    PGMcheckBox = new QCheckBox(QStringLiteral("PGM"), this);
    PGMcheckBox->setObjectName(QStringLiteral("PGMcheckBox"));
    PVMcheckBox = new QCheckBox(QStringLiteral("PVW"), this);
    PVMcheckBox->setObjectName(QStringLiteral("PVMcheckBox"));
    for (QCheckBox* box : {PGMcheckBox, PVMcheckBox})
        box->setStyleSheet(QStringLiteral("color:#b7b7b7;"));
    m_pbChosePic = new QPushButton(this);
    m_pbChosePic->setObjectName(QStringLiteral("m_pbChosePic"));
    m_pbChosePic->setFixedSize(32, 32);
    m_pbChosePic->setStyleSheet(QStringLiteral("QPushButton{border:none;image:url(:/ZVCorvanta/Resources/studio103.png);}"));
    m_lePicPath = new QLineEdit(this);
    m_lePicPath->setObjectName(QStringLiteral("m_lePicPath"));
    m_lePicPath->setReadOnly(true);
    m_lePicPath->setMinimumSize(200, 32);
    m_lePicPath->setMaximumHeight(32);
    m_lePicPath->setContextMenuPolicy(Qt::NoContextMenu);
    m_lePicPath->setPlaceholderText(QStringLiteral("请选择角标图片"));
    m_lePicPath->setStyleSheet(QStringLiteral("color:#b7b7b7;background:#3a3a3a;border:1px solid #2a2a2a;"));
    left_topPushButton = PlaceButton(this, QStringLiteral("left_topPushButton"), QStringLiteral("左上角"));
    right_topPushButton = PlaceButton(this, QStringLiteral("right_topPushButton"), QStringLiteral("右上角"));
    left_bottomPushButton = PlaceButton(this, QStringLiteral("left_bottomPushButton"), QStringLiteral("左下角"));
    right_bottomPushButton = PlaceButton(this, QStringLiteral("right_bottomPushButton"), QStringLiteral("右下角"));
    user_definePushButton = PlaceButton(this, QStringLiteral("user_definePushButton"), QString());
    user_definePushButton->setToolTip(QStringLiteral("自定义"));
    const QString buttonStyle = QStringLiteral(
        "QPushButton{color:#b7b7b7;background:#3a3a3a;border:1px solid #2a2a2a;}QPushButton:pressed{color:#ff6420;}");
    row->addWidget(label);
    row->addWidget(PGMcheckBox);
    row->addWidget(PVMcheckBox);
    row->addWidget(m_pbChosePic);
    row->addWidget(m_lePicPath);
    row->addStretch();
    auto* places = new QHBoxLayout;
    places->setSpacing(0);
    for (QPushButton* b : {left_topPushButton, right_topPushButton, left_bottomPushButton, right_bottomPushButton,
                           user_definePushButton}) {
        b->setStyleSheet(buttonStyle);
        places->addWidget(b);
    }
    // setStyleSheet replaces what the loop set for this button, so the common style is repeated in
    // front of the image rule.
    user_definePushButton->setStyleSheet(buttonStyle + QStringLiteral(
        "QPushButton{image:url(:/ZVCorvanta/Resources/studio103.png);}"));
    row->addLayout(places);
}

// Uses the smaller of the two ratios so that both sides fit, and one factor for both keeps the
// shape. For 640 x 960 the ratios are 240 / 960 = 0.25 and 320 / 640 = 0.5; 0.25 gives 160 x 240.
// Fractions are cut off, and a smaller picture is not enlarged.
QSize ZVCornerMarkBaseWidget::FittedSize(const QSize& picture)
{
    int w = picture.width();
    int h = picture.height();
    if (h > kLargestHeight || w > kLargestWidth) {
        const double s = std::min(double(kLargestHeight) / h, double(kLargestWidth) / w);
        h = int(h * s);
        w = int(w * s);
    }
    return QSize(w, h);
}

// Panels count from 1 and project entries from 0, so panel 1 reads entry 0. Without a model the
// path is empty and the logo becomes 0 x 0. Position and scale are left as they are.
void ZVCornerMarkBaseWidget::LoadFromProject()
{
    ZvSubscriptInfo entry;
    if (ZvProjectModel* model = ZvProjectModel::Instance()) {
        // The lock covers only the copy of the entry and ends with this block, so the mutex is not
        // held while the picture is decoded and the record sent.
        QMutexLocker lock(&model->ProjectMutex());
        entry = model->GetSurface().GetSubscript(m_nIndex - 1);
    }
    m_stCGInfo.strPicPath = entry.Path;
    m_lePicPath->setText(entry.Path);
    LoadPicture();
}

// Expects strPicPath to be set and ends by sending the record, even if the picture could not be
// read.
void ZVCornerMarkBaseWidget::LoadPicture()
{
    // The suffix names the format; a picture that cannot be read counts as 0 x 0.
    QImageReader reader(m_stCGInfo.strPicPath, QFileInfo(m_stCGInfo.strPicPath).suffix().toUpper().toLatin1());
    const QSize picture = m_stCGInfo.strPicPath.isEmpty() ? QSize(0, 0) : reader.read().size();
    const QSize fitted = picture.isValid() ? FittedSize(picture) : QSize(0, 0);
    // The fitted size is kept without the scale, so a new scale starts from it and does not
    // multiply an earlier one. A fitted 160 x 240 at scale 0.5 goes into the record as 80 x 120.
    m_nPicWidth = fitted.width();
    m_nPicHeight = fitted.height();
    m_stCGInfo.nWidth = int(m_nPicWidth * m_dbSize);
    m_stCGInfo.nHeight = int(m_nPicHeight * m_dbSize);
    m_stCGInfo.nCGIndex = m_nIndex;
    SendToTargets();
}

// Puts the logo flush into a corner: 0 top left, 1 top right, 2 bottom left, 3 bottom right. A 320
// x 240 logo on 1920 x 1080 at position 3 lands at (1600, 840). The record's width and height must
// be up to date before the call.
void ZVCornerMarkBaseWidget::PlaceLogo(int position)
{
    const QSize media = MediaSize();
    const int w = m_stCGInfo.nWidth;
    const int h = m_stCGInfo.nHeight;
    switch (position) {
    case 0: m_nX = 0; m_nY = 0; break;
    case 1: m_nX = media.width() - w; m_nY = 0; break;
    case 2: m_nX = 0; m_nY = media.height() - h; break;
    case 3: m_nX = media.width() - w; m_nY = media.height() - h; break;
    // Position 4 keeps the m_nX and m_nY that PlaceCustom worked out, so a new picture appears at
    // the same custom point.
    default: break;
    }
    m_stCGInfo.ptPos = QPoint(m_nX, m_nY);
}

// Works out point and size from the dialog's fractions and scale. The scaled size stays in the
// record, so a corner chosen afterwards shows the logo at that scale.
void ZVCornerMarkBaseWidget::PlaceCustom()
{
    const QSize media = MediaSize();
    m_nX = int(media.width() * m_dbX);
    m_nY = int(media.height() * m_dbY);
    m_stCGInfo.nWidth = int(m_nPicWidth * m_dbSize);
    m_stCGInfo.nHeight = int(m_nPicHeight * m_dbSize);
    m_stCGInfo.ptPos = QPoint(m_nX, m_nY);
}

void ZVCornerMarkBaseWidget::Send(bool programme, bool show)
{
    SendLocalOverlay(m_stCGInfo, programme, show);
}

// Placing comes first because the size or the position may have changed since the last send.
void ZVCornerMarkBaseWidget::SendToTargets()
{
    PlaceLogo(m_nPosition);
    ShowLocalOverlayOn(m_stCGInfo, PGMcheckBox->isChecked(), PVMcheckBox->isChecked());
}

// The reload comes before the boxes are cleared, so a bus that is still checked is sent the
// reloaded picture first and its take-off record after that. Position and scale are not reset.
void ZVCornerMarkBaseWidget::ResetState()
{
    LoadFromProject();
    PGMcheckBox->setChecked(false);
    PVMcheckBox->setChecked(false);
}

// Reads the entry, changes its path and writes it back under a single lock, so the entry's other
// fields are kept and no other holder of the mutex can change it in between.
void ZVCornerMarkBaseWidget::SavePicturePath()
{
    if (ZvProjectModel* model = ZvProjectModel::Instance()) {
        QMutexLocker lock(&model->ProjectMutex());
        ZvSubscriptInfo entry = model->GetSurface().GetSubscript(m_nIndex - 1);
        entry.Path = m_lePicPath->text();
        model->GetSurface().SetSubscript(m_nIndex - 1, entry);
    }
}

void ZVCornerMarkBaseWidget::SlotLeftTop() { m_nPosition = 0; SendToTargets(); }
void ZVCornerMarkBaseWidget::SlotRightTop() { m_nPosition = 1; SendToTargets(); }
void ZVCornerMarkBaseWidget::SlotLeftBottom() { m_nPosition = 2; SendToTargets(); }
void ZVCornerMarkBaseWidget::SlotRightBottom() { m_nPosition = 3; SendToTargets(); }

// Does not place the logo again, unlike the clock page: the record already holds the place from
// the last SendToTargets, the first of which ran while the constructor loaded the picture.
void ZVCornerMarkBaseWidget::SlotPGMCheckBox(int state)
{
    if (state == Qt::Checked)
        Send(true, true);
    else if (state == Qt::Unchecked)
        Send(true, false);
}

void ZVCornerMarkBaseWidget::SlotPVMCheckBox(int state)
{
    if (state == Qt::Checked)
        Send(false, true);
    else if (state == Qt::Unchecked)
        Send(false, false);
}

// An empty path from the chooser leaves the current logo as it is. A chosen one is shown at once
// on the checked buses but is not written to the project here.
void ZVCornerMarkBaseWidget::SlotChosePic()
{
    const QString path = ZvFileChooser::ChooseOne(this, QStringLiteral("打开角标文件"), QStringLiteral("."),
                                                        QStringLiteral("角标文件(*.png; *.jpg; *.bmp; *.gif)"));
    if (path.isEmpty())
        return;
    m_stCGInfo.strPicPath = path;
    m_lePicPath->setText(path);
    LoadPicture();
}

void ZVCornerMarkBaseWidget::userDefinePositionSlot()
{
    if (m_pLocationSetDlg)
        m_pLocationSetDlg->exec();
}

// The owner pair must be 0 and this panel's number, which keeps out changes meant for another
// panel or for the clock.
void ZVCornerMarkBaseWidget::slotinputChangeSize(const InputEvents::CChangeSizeInfo& info)
{
    if (info.nType != 0 || info.nIndex != m_nIndex)
        return;
    m_dbX = info.dbX;
    m_dbY = info.dbY;
    m_dbSize = info.dbSize;
    m_nPosition = 4;
    // Must run before SendToTargets: for position 4 PlaceLogo only reuses the point stored here.
    // Fractions of 0.5 and 0.25 on 1920 x 1080 give (960, 270).
    PlaceCustom();
    SendToTargets();
}

// Only panel 1 reacts; the others ignore the call. Toggling the box sends the record through
// SlotPGMCheckBox, so the form shows the same state.
void ZVCornerMarkBaseWidget::slotSuperScripit()
{
    if (m_nIndex == 1)
        PGMcheckBox->toggle();
}
