/*
 * Builds a dialog with one settings page per tab and relays the pages' edits. The style picks the
 * role letters, and BuildPages turns each letter into a page and a tab button. An edit leaves a
 * page as SignalUpdateData, gets m_modelIndex added in SlotUpdateData and goes on as
 * SignalSendUpdateData. A reset takes the same path, because it only moves the sliders of the
 * current page. The close and mouse handlers bypass that path and talk to the event bus directly.
 */
#include "ui/layout/ZVPictureInPictureSetWidget.h"

#include "core/EventManager.h"
#include "ui/layout/ZVPictureInPictureParamWidget.h"
#include "ui/layout/ZVSimpleTitlebar.h"
#include "ui/layout/ZVTabWidget.h"
#include "ui/layout/ZvStyleType.h"
#include "ui/widgets/ZVButton.h"

#include <QVariant>
#include <QCloseEvent>
#include <QHBoxLayout>
#include <QIcon>
#include <QMouseEvent>
#include <QStringList>
#include <QVBoxLayout>

namespace {

// The role letters with a tab, by style; the full-frame picture has none.
QStringList RolesOf(int style)
{
    switch (style) {
    case 1:
    case 2:
    case 3:
    case 4:
        return {QStringLiteral("B")};
    case 5:
        return {QStringLiteral("A"), QStringLiteral("B")};
    case 6:
        return {QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C")};
    case 7:
    case 8:
        return {QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C"), QStringLiteral("D")};
    default:
        // Any other style gets no letters, so the window opens without pages and Page() returns
        // null for every index.
        return {};
    }
}

} // namespace

ZVPictureInPictureSetWidget::ZVPictureInPictureSetWidget(int style, int modelIndex, QWidget* parent)
    : ZVBaseDlg(parent), m_modelIndex(modelIndex), m_pTitlebar(new ZVSimpleTitlebar(this)),
      m_pTabWidget(new ZVTabWidget(this)), m_pResetAll(nullptr)
{
    setObjectName(QStringLiteral("ZVPictureInPictureSetWidget"));
    setAttribute(Qt::WA_DeleteOnClose);
    setAttribute(Qt::WA_StyledBackground, true);
    setFocusPolicy(Qt::ClickFocus);
    // Without tracking Qt delivers moves only while a button is held; with it, plain hovering over
    // the window also refreshes the preview's position.
    setMouseTracking(true);
    m_pTitlebar->setTitle(QStringLiteral("画中画设置"));
    m_pTabWidget->setButtonsFrameType(QStringLiteral("ZVPictureInPictureSetWidget"));
    BuildPages(style);

    m_pResetAll = new ZVButton(QStringLiteral("ZVPictureInPictureSetWidget_resetAll"), this);
    m_pResetAll->setIcon(QIcon(QStringLiteral(":/playlist/Resources/playlist/resetAll.png")));
    m_pResetAll->setText(QStringLiteral("全部重置"));
    m_pResetAll->setFocusPolicy(Qt::NoFocus);
    connect(m_pResetAll, &ZVButton::clicked, this, &ZVPictureInPictureSetWidget::resetAll);
    auto* resetRow = new QHBoxLayout();
    resetRow->setContentsMargins(0, 0, 28, 0);
    resetRow->addStretch();
    resetRow->addWidget(m_pResetAll);

    auto* body = new QVBoxLayout();
    body->setSpacing(15);
    body->setContentsMargins(0, 0, 0, 0);
    body->addWidget(m_pTabWidget);
    body->addSpacing(5);
    body->addLayout(resetRow);
    body->addStretch();
    auto* outer = new QVBoxLayout(this);
    outer->setSpacing(0);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(m_pTitlebar);
    outer->addLayout(body);
    // The height equals kPreviewBelow in ZVPictureInPictureWidget.cpp, so the preview's opening
    // place and the one mouseMoveEvent reports agree: a window at y 125 gives 125 + 530 = 655 both
    // times. Change the two together.
    resize(520, 530);
}

ZVPictureInPictureSetWidget::~ZVPictureInPictureSetWidget() = default;

void ZVPictureInPictureSetWidget::BuildPages(int style)
{
    const QStringList roles = RolesOf(style);
    const bool single = style >= 1 && style <= 4;
    for (const QString& role : roles) {
        auto* page = new ZVPictureInPictureParamWidget(role, m_modelIndex, style, this);
        // Connected once the page has loaded the layout, so building sends nothing.
        connect(page, &ZVPictureInPictureParamWidget::SignalUpdateData, this,
                &ZVPictureInPictureSetWidget::SlotUpdateData);
        // Pages are appended in tab order, so for style 5 Page(0) edits "A" and Page(1) edits "B".
        m_pages << page;
        ZVButton* button = m_pTabWidget->addTab(role, page);
        // The button's own type is read back and wrapped, so it must be set by addTab before this
        // point; a type "t" becomes "ZVPictureInPictureSetWidget_t_single" when the window has one
        // tab.
        const QString type = button->property("type").toString();
        ZvStyleType::Set(button, single ? QStringLiteral("ZVPictureInPictureSetWidget_%1_single").arg(type)
                                        : QStringLiteral("ZVPictureInPictureSetWidget_%1").arg(type));
    }
    m_pTabWidget->addStretch();
    m_pTabWidget->setCurrentIndex(0);
}

ZVPictureInPictureParamWidget* ZVPictureInPictureSetWidget::Page(int index) const
{
    return m_pages.value(index, nullptr);
}

void ZVPictureInPictureSetWidget::SlotUpdateData(QString role, double x, double y, double xsize, double ysize,
                                                 double x1, double y1, double x2, double y2)
{
    emit SignalSendUpdateData(m_modelIndex, role, x, y, xsize, ysize, x1, y1, x2, y2);
}

void ZVPictureInPictureSetWidget::resetAll()
{
    // With no current page the cast yields null and the click does nothing.
    if (auto* page = qobject_cast<ZVPictureInPictureParamWidget*>(m_pTabWidget->currentWidget()))
        page->ResetToDefaults();
}

void ZVPictureInPictureSetWidget::closeEvent(QCloseEvent* event)
{
    emit EventManager::instance()->NotifyPIPSetUPDlgShow(0, 0, false);
    event->accept();
}

void ZVPictureInPictureSetWidget::mouseMoveEvent(QMouseEvent* event)
{
    emit EventManager::instance()->NotifyPIPSetUPDlgShow(x(), y() + height(), true);
    event->accept();
}
