/*
 * A clickable label that shows one layout as a small sketch and styles itself by state. Cells made
 * by MakeCell are registered by ServeRole under a role from 1 to 5, and SetPictureText later finds
 * them by that role. The checked and published flags feed ApplyState, which sets the style type on
 * the label and its inline label. The widget changes only itself; its owner must react to select
 * and uncheck the others.
 */
#include "ui/layout/ZVPictureWidget.h"

#include "ui/layout/ZvStyleType.h"
#include "ui/widgets/ZVButton.h"
#include "ui/widgets/ZVLabel.h"

#include <QVariant>
#include <QMouseEvent>

namespace {

// The thumbnail's size in the lists: a 16:9 sketch with room for the frame.
constexpr int kWidth = 120;
constexpr int kHeight = 76;

} // namespace

// The button and the inline label start without a parent, and a template adopts them by placing
// them. One that allows set-up must place the button, because Qt shows a parentless widget as a
// window of its own.
ZVPictureWidget::ZVPictureWidget(int setupAllowed, QWidget* parent)
    : QLabel(parent), m_pSetupButton(new ZVButton()), m_pInlineLabel(new QLabel()), m_bSetupAllowed(setupAllowed != 0)
{
    RegisterStyleType();
    setObjectName(QStringLiteral("ZVPictureWidget"));
    setAlignment(Qt::AlignCenter);
    setFixedSize(kWidth, kHeight);
    connect(m_pSetupButton, &ZVButton::clicked, this, &ZVPictureWidget::removeWidget);
    m_pSetupButton->hide();
    m_pSetupButton->setObjectName(QStringLiteral("ZVPictureWidget_m_pipsetup"));
    m_pSetupButton->setToolTip(QStringLiteral("画中画设置"));
    m_pSetupButton->setFixedSize(16, 16);
    m_pSetupButton->setFocusPolicy(Qt::NoFocus);
    m_pInlineLabel->setObjectName(QStringLiteral("ZVPictureWidget_m_InlineLabel"));
    m_pInlineLabel->setAlignment(Qt::AlignCenter);
    ApplyState(QStringLiteral("normal"));
}

ZVPictureWidget::~ZVPictureWidget()
{
    // A template that places neither of them leaves them without a parent.
    if (!m_pSetupButton->parent())
        delete m_pSetupButton;
    if (!m_pInlineLabel->parent())
        delete m_pInlineLabel;
}

void ZVPictureWidget::RegisterStyleType()
{
    // The static runs the registration once however many thumbnails are built. Qt needs the
    // registered name to carry this type through queued connections.
    static const int registered = qRegisterMetaType<PictureInPictureStyle>("PictureInPictureStyle");
    Q_UNUSED(registered);
}

void ZVPictureWidget::removeWidget()
{
    emit removeWidget_s(this);
}

void ZVPictureWidget::SetPictureText(int role, QString text)
{
    // Role 3 uses m_cells[2]. Roles without a cell are ignored, so callers may send any role to
    // any layout.
    if (role < 1 || role > 5 || !m_cells[role - 1].label)
        return;
    const Cell& cell = m_cells[role - 1];
    ShowText(cell.label, cell.letter, text);
}

void ZVPictureWidget::ServeRole(int role, QLabel* cell, const QString& letter)
{
    if (role >= 1 && role <= 5)
        m_cells[role - 1] = {cell, letter};
}

void ZVPictureWidget::mousePressEvent(QMouseEvent* event)
{
    // Set before select is emitted, because the receiving slot reads IsChecked() to decide which
    // style to report.
    m_bChecked = true;
    m_pSetupButton->hide();
    if (m_bSetupAllowed)
        m_pSetupButton->show();
    emit select(this);
    ApplyState(QStringLiteral("checked"));
    event->accept();
}

void ZVPictureWidget::enterEvent(QEvent* event)
{
    ApplyState(m_bChecked ? QStringLiteral("checked") : QStringLiteral("hover"));
    QLabel::enterEvent(event);
}

void ZVPictureWidget::leaveEvent(QEvent* event)
{
    ApplyState(m_bChecked ? QStringLiteral("checked") : QStringLiteral("normal"));
    QLabel::leaveEvent(event);
}

// Emits no signal, so owners can uncheck thumbnails from within a select handler without starting
// another round.
void ZVPictureWidget::SetChecked(bool checked)
{
    m_bChecked = checked;
    m_pSetupButton->hide();
    if (checked && m_bSetupAllowed)
        m_pSetupButton->show();
    ApplyState(checked ? QStringLiteral("checked") : QStringLiteral("normal"));
}

void ZVPictureWidget::SetReleated(bool releated)
{
    m_bReleated = releated;
    ApplyState(m_bChecked ? QStringLiteral("checked") : QStringLiteral("normal"));
}

void ZVPictureWidget::ApplyState(const QString& state)
{
    // The published look wins over normal, hover and checked, while m_bChecked keeps its value and
    // shows again once the mark is cleared.
    const QString type = m_bReleated ? QStringLiteral("releated") : state;
    ZvStyleType::Set(this, type);
    ZvStyleType::Set(m_pInlineLabel, type);
}

ZVLabel* ZVPictureWidget::MakeCell(const QString& name, const QString& letter, QSize size)
{
    auto* cell = new ZVLabel(name, this);
    cell->setText(letter);
    cell->setAlignment(Qt::AlignCenter);
    cell->setProperty("type", QStringLiteral("ZVPictureWidget_cell"));
    // A default-constructed QSize is invalid and leaves the cell's size to its layout.
    if (size.isValid())
        cell->setFixedSize(size);
    return cell;
}

void ZVPictureWidget::ShowText(QLabel* cell, const QString& letter, const QString& text)
{
    // The text "NULL" stands for no channel name: a cell with letter "B" then shows "B", while
    // "PGM" is shown as given and an empty text leaves the cell blank.
    cell->setText(text == QLatin1String("NULL") ? letter : text);
}
