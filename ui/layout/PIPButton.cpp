/*
 * Tells single from double clicks on a corner button and turns position changes from its dialog
 * into switcher state. A left press starts a timer: if it runs out, mouseClick reports a single
 * click, while a double click stops it and opens the dialog. The dialog's changes arrive in
 * slotinputChangeSize, which stores them and, while the picture is on air, sends a new transition
 * start built from the stored values.
 */
#include "ui/layout/PIPButton.h"

#include "config/ZvMainConfiguration.h"
#include "core/EventManager.h"
#include "core/ZvLogging.h"
#include "core/events/CutControlEvents.h"
#include "ui/layout/ZVLocationSetDlg.h"

#include <QMouseEvent>
#include <QTimer>

namespace {

constexpr int kPipType = 0;
constexpr int kFreePosition = -1;

} // namespace

PIPButton::PIPButton(QString iconPath, int corner, QWidget* parent)
    : QPushButton(parent), m_nCorner(corner), m_strIconPath(std::move(iconPath))
{
    m_pLocationDlg = new ZVLocationSetDlg(this, m_nOwnerKind, corner, false);
    // Nothing listens yet, so putting the dialog to the corner's preset touches no state.
    int xCorner = 0, yCorner = 0;
    double size = 0;
    if (CornerPreset(corner, xCorner, yCorner, size))
        m_pLocationDlg->SetLocation(xCorner, yCorner, size);
    setStyleSheet(CornerStyle(m_strIconPath, false));
    setFixedSize(64, 64);
    connect(m_pLocationDlg, &ZVLocationSetDlg::signalChangeSize, this, &PIPButton::slotinputChangeSize);
    m_pClickTimer = new QTimer(this);
    m_pClickTimer->setSingleShot(true);
    connect(m_pClickTimer, &QTimer::timeout, this, &PIPButton::mouseClick);
}

PIPButton::~PIPButton() = default;

bool PIPButton::CornerPreset(int corner, int& xCorner, int& yCorner, double& size)
{
    // Indexed by corner as {x, y}, with x 1 for right and y 1 for down: corner 0 (left-down) gives
    // 0, 1 and corner 3 (right-up) gives 1, 0.
    static const int kCorners[4][2] = {{0, 1}, {1, 1}, {0, 0}, {1, 0}};
    if (corner < 0 || corner > 3)
        return false;
    xCorner = kCorners[corner][0];
    yCorner = kCorners[corner][1];
    size = 0.3;
    return true;
}

QString PIPButton::CornerStyle(const QString& iconPath, bool red)
{
    // The 60 px content plus a 2 px border on both sides matches the fixed size of 64. Both
    // arguments go in with one arg() call, so a percent sign in the path is not taken for a
    // placeholder.
    return QStringLiteral("QPushButton{min-height: 60px;max-height: 60px;min-width: 60px;max-width: 60px; "
                          "border: 2px solid %1; background-image: url(%2);}")
        .arg(red ? QStringLiteral("red") : QStringLiteral("white"), iconPath);
}

void PIPButton::mousePressEvent(QMouseEvent* event)
{
    // A left press only arms the single-click timer: the button never looks pressed and never
    // emits clicked(), so a double click does not also choose the corner.
    if (event->buttons() == Qt::LeftButton) {
        m_pClickTimer->start(kClickWaitMs);
        event->accept();
        return;
    }
    QPushButton::mousePressEvent(event);
}

void PIPButton::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (event->buttons() == Qt::LeftButton) {
        // Must come before exec(), whose own event loop would otherwise let the timer fire and
        // choose the corner behind the open dialog.
        m_pClickTimer->stop();
        event->accept();
        m_pLocationDlg->exec();
        return;
    }
    QWidget::mouseDoubleClickEvent(event);
}

void PIPButton::mouseClick()
{
    emit buttonSingleClicked();
}

void PIPButton::slotinputChangeSize(const InputEvents::CChangeSizeInfo& info)
{
    ZvMainConfiguration* cfg = main_configuration();
    // Ignores changes meant for another owner kind or corner, and those made while another
    // transition type is chosen, so browsing positions does not overwrite that choice.
    if (!cfg || info.nType != m_nOwnerKind || info.nIndex != m_nCorner || cfg->m_effectType.load() != kPipType)
        return;
    cfg->m_pipX = float(info.dbX);
    cfg->m_pipY = float(info.dbY);
    cfg->m_pipSize = float(info.dbSize);
    // Marks the position as free, so the index no longer names a corner preset.
    cfg->m_effectIndex = kFreePosition;
    ZVLOG_INFO("open AutoCutType::kCutPIP");

    CutControlEvents::AutoCutStart start;
    start.nTBarPos = 0;
    start.bTBar = false;
    start.nDuration = 1;
    start.nEffectType = kPipType;
    start.nEffectIndex = cfg->m_effectIndex.load();
    start.fPipX = cfg->m_pipX.load();
    start.fPipY = cfg->m_pipY.load();
    start.fPipSize = cfg->m_pipSize.load();
    start.bStart = true;
    if (cfg->m_pipTransitionOnAir.load())
        emit EventManager::instance()->inputAutoCutStart(start);
}
