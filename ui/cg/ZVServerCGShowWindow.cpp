/*
 * Draws a page's thumbnail as a checkable button and turns its two on-air flags into one look. The
 * constructor fixes size and picture, then calls SetShowState so that the style sheet and m_look
 * start in agreement. Each later call must pass both flags, because earlier ones are not
 * remembered.
 */
#include "ui/cg/ZVServerCGShowWindow.h"

#include <QMouseEvent>

namespace {

QString LookStyle(const QString& image, const QString& border, const QString& checkedBorder)
{
    return QStringLiteral("QPushButton{background-image:url(%1);border:%2;}"
                          "QPushButton:checked{border:%3;}")
        .arg(image, border, checkedBorder);
}

} // namespace

ZVServerCGShowWindow::ZVServerCGShowWindow(const QString& source, const QString& name, const QPixmap& picture,
                                           QWidget* parent)
    : QPushButton(parent)
    , m_source(source)
    , m_name(name)
{
    // A null picture is passed on unscaled. Others keep their proportions: 1920 x 1080 becomes
    // about 120 x 67.
    setIcon(QIcon(picture.isNull() ? picture
                                   : picture.scaled(120, 80, Qt::KeepAspectRatio, Qt::FastTransformation)));
    setFixedSize(160, 90);
    setIconSize(QSize(160, 90));
    setFlat(true);
    setCheckable(true);
    setToolTip(name);
    SetShowState(false, false);
}

void ZVServerCGShowWindow::SetShowState(bool onPGM, bool onPVM)
{
    if (onPGM) {
        m_look = Look::OnPGM;
        setStyleSheet(LookStyle(QStringLiteral(":/ZVCorvanta/Resources/backgroud_pgm.png"),
                                QStringLiteral("3px solid #e82b2b"), QStringLiteral("4px solid #e82b2b")));
    } else if (onPVM) {
        m_look = Look::OnPVM;
        setStyleSheet(LookStyle(QStringLiteral(":/ZVCorvanta/Resources/backgroud_pvw.png"),
                                QStringLiteral("3px solid #57ad0e"), QStringLiteral("4px solid #57ad0e")));
    } else {
        m_look = Look::None;
        setStyleSheet(LookStyle(QStringLiteral(":/ZVCorvanta/Resources/backgroud.png"), QStringLiteral("0px"),
                                QStringLiteral("4px solid #ff5500")));
    }
}

void ZVServerCGShowWindow::mouseDoubleClickEvent(QMouseEvent* event)
{
    // The base handler treats the second click as an ordinary press, so the button has reacted
    // before the signal goes out.
    QPushButton::mouseDoubleClickEvent(event);
    emit signalDoubleClicked();
}
