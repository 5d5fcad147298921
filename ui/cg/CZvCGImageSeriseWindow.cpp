/*
 * Shows a picture or image sequence and decides how much to redraw when its layer changes.
 * UpdateImage asks the base comparison first, then this window's own check of frame index and load
 * time; both render m_picture under m_mutex, but just the first refreshes the label. A right press
 * adds a temporary speed submenu, whose entries lead to slotChangeSpeed.
 */
#include "ui/cg/CZvCGImageSeriseWindow.h"

#include "cg/ZVCGGlobalSetting.h"
#include "cg/ZVCGImageSerise.h"
#include "shell/ZVMsgDlg.h"

#include <QAction>
#include <QMenu>
#include <QMouseEvent>
#include <QPointer>

#include <memory>

// A narrow literal that WarnOfMaterialSize decodes with fromUtf8, so its bytes have to be UTF-8.
const char* const CZvCGImageSeriseWindow::kMaterialWarning =
    "警告!原始素材大小超过限定大小(50M).\n\n请注意,程序只加载了部分素材.";

CZvCGImageSeriseWindow::CZvCGImageSeriseWindow(QWidget* parent, ZVCGImageSerise* layer)
    : ZVCGItemWindow(parent, layer)
    , m_sequence(layer)
{
    m_cachedTransparency = 0.0;
    m_cachedAngle = 0.0;
    {
        // The base routine once more, now with this window's comparison: the
        // layer's first frame reaches the label.
        QMutexLocker lock(&m_mutex);
        // Virtual calls made in the base constructor could not reach this override yet.
        // m_cachedIndex starts at -2, so a first index of 0 counts as a change.
        if (UpdateGeometry())
            RenderLocked();
    }
    if (layer->GetTotalBytes() > kMaterialLimit)
        WarnOfMaterialSize();
}

CZvCGImageSeriseWindow::~CZvCGImageSeriseWindow() = default;

void CZvCGImageSeriseWindow::WarnOfMaterialSize()
{
    // Modal for the whole program, but without exec(): this runs while a page is put on air.
    auto* box = new ZVMsgDlg(QString::fromUtf8(kMaterialWarning), 0);
    // No pointer to the box is kept, so closing it is what frees it.
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setWindowModality(Qt::ApplicationModal);
    box->show();
}

bool CZvCGImageSeriseWindow::UpdateGeometry()
{
    bool changed = false;
    const int index = m_sequence->GetCurrentIndex();
    if (index != m_cachedIndex) {
        m_cachedIndex = index;
        changed = true;
    }
    // Catches a reload that leaves the index where it was, for example 0 before and after.
    const QDateTime stamp = m_sequence->GetLoadTime();
    if (stamp != m_cachedStamp) {
        m_cachedStamp = stamp;
        changed = true;
    }
    return changed;
}

bool CZvCGImageSeriseWindow::UpdateImage()
{
    QMutexLocker lock(&m_mutex);
    // If size and frame index change together, this branch returns first and the index is noticed
    // by the next call.
    if (ZVCGItemWindow::UpdateGeometry()) {
        m_picture = Transform(m_layer->GetImage(), m_layer->GetSize(), m_layer->GetTransparency(),
                              m_layer->GetAngle());
        ShowPicture(m_picture);
        return true;
    }
    if (UpdateGeometry()) {
        m_picture = Transform(m_layer->GetImage(), m_layer->GetSize(), m_layer->GetTransparency(),
                              m_layer->GetAngle());
        return true;
    }
    return false;
}

QMenu* CZvCGImageSeriseWindow::CreateSpeedMenu()
{
    if (m_sequence->GetFrameCount() < 2)
        return nullptr;
    auto* menu = new QMenu(QStringLiteral("修改播放速率（N张每秒）"));
    menu->setStyleSheet(styleSheet());
    const ZVCGGlobalSetting* store = ZVCGGlobalSetting::GetInstance();
    const int fastest = store ? store->GetFrameRate() : 0;
    // The cast drops any fraction: a rate of 12.5 checks the entry 12.
    const int current = int(m_sequence->GetFrameRate());
    for (int rate = 1; rate <= fastest; ++rate) {
        QAction* action = menu->addAction(QString::number(rate));
        action->setCheckable(true);
        action->setChecked(rate == current);
        connect(action, &QAction::triggered, this, &CZvCGImageSeriseWindow::slotChangeSpeed);
    }
    return menu;
}

void CZvCGImageSeriseWindow::mousePressEvent(QMouseEvent* event)
{
    std::unique_ptr<QMenu> speed(event->button() == Qt::RightButton ? CreateSpeedMenu() : nullptr);
    if (!speed) {
        ZVCGItemWindow::mousePressEvent(event);
        return;
    }
    // Above "复制" and "删除", which the base press adds before it opens the menu; gone once
    // the menu has closed.
    m_menu->addMenu(speed.get());
    // The base press may end with this window deleted; self is then null and m_menu is not
    // touched. The submenu itself is freed by speed, as addMenu takes no ownership.
    QPointer<CZvCGImageSeriseWindow> self(this);
    ZVCGItemWindow::mousePressEvent(event);
    if (self)
        m_menu->removeAction(speed->menuAction());
}

void CZvCGImageSeriseWindow::slotChangeSpeed()
{
    // Null when the slot is called directly instead of through an action's signal.
    const auto* action = qobject_cast<QAction*>(sender());
    if (!action)
        return;
    bool ok = false;
    const int rate = action->text().toInt(&ok);
    if (!ok)
        return;
    if (ZVCGGlobalSetting* store = ZVCGGlobalSetting::GetInstance())
        store->SetFileChanged(true);
    m_sequence->SetFrameRate(rate);
}
