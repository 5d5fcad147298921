/*
 * Drags the parent window by passing mouse moves to a state object. A press installs the press
 * state with the grab point, a release puts the release state back, and mouseMoveEvent asks
 * whichever is current.
 */
#include "ui/layout/ZVSimpleTitlebar.h"

#include "ui/layout/TitleMouseMovePressState.h"
#include "ui/layout/TitleMouseMoveReleaseState.h"
#include "ui/widgets/ZVButton.h"
#include "ui/widgets/ZVLabel.h"

#include <QHBoxLayout>
#include <QMouseEvent>

ZVSimpleTitlebar::ZVSimpleTitlebar(QWidget* parent)
    : QFrame(parent),
      m_title(new ZVLabel(QStringLiteral("ZVSimpleTitlebar_m_title"), this)),
      m_close(new ZVButton(QStringLiteral("close"), this)),
      m_state(TitleMouseMoveReleaseState::instance())
{
    setObjectName(QStringLiteral("ZVSimpleTitlebar"));
    m_close->setFocusPolicy(Qt::NoFocus);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(10, 0, 10, 0);
    layout->setSpacing(10);
    layout->addWidget(m_title);
    layout->addStretch();
    layout->addWidget(m_close);
    connect(m_close, &ZVButton::clicked, this, &ZVSimpleTitlebar::onClose);
}

ZVSimpleTitlebar::~ZVSimpleTitlebar() = default;

void ZVSimpleTitlebar::setTitle(QString text)
{
    m_title->setText(text);
}

void ZVSimpleTitlebar::onClose()
{
    if (QWidget* window = parentWidget())
        window->close();
}

void ZVSimpleTitlebar::mousePressEvent(QMouseEvent* event)
{
    TitleMouseMovePressState* press = TitleMouseMovePressState::instance();
    m_state = press;
    // The press state moves the window, so the grab point is stored in window coordinates, not the
    // bar's. The state object is shared by the whole process, so a new press has to set its own
    // point.
    if (QWidget* window = parentWidget())
        press->setGrabPoint(mapTo(window, event->pos()));
    QFrame::mousePressEvent(event);
}

void ZVSimpleTitlebar::mouseReleaseEvent(QMouseEvent* event)
{
    m_state = TitleMouseMoveReleaseState::instance();
    QFrame::mouseReleaseEvent(event);
}

void ZVSimpleTitlebar::mouseMoveEvent(QMouseEvent* event)
{
    QWidget* window = parentWidget();
    // A true result from onMouseMove means the event still goes to QFrame; false ends it here.
    if (!window || m_state->onMouseMove(window, event))
        QFrame::mouseMoveEvent(event);
}
