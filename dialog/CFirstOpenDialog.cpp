/*
 * Shows the start page and turns a click into one signal on the event bus. ShowStartPage builds
 * the widgets and enters the modal loop; a button's slot then passes its EventManager signal to
 * Choose, which hides the page, emits and closes. SetRecentFile has to come before the page is
 * built, because the recent path is read just once, in BuildPage.
 */
#include "dialog/CFirstOpenDialog.h"

#include "core/EventManager.h"

#include <QBitmap>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>

CFirstOpenDialog::CFirstOpenDialog(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("CFirstOpenDialog"));
    setWindowTitle(QStringLiteral("CFirstOpenDialog"));
    setWindowFlags(windowFlags() | Qt::FramelessWindowHint);
}

void CFirstOpenDialog::ShowStartPage()
{
    BuildPage();
    exec();
}

void CFirstOpenDialog::BuildPage()
{
    // The outer layout installed further down is what this test finds on a second call. A recent
    // path set after the first build therefore does not appear.
    if (layout())
        return;  // built once; the page is shown once
    auto* heading = new QGridLayout;
    m_pHeading = new QLabel(QStringLiteral("最近打开的工程："), this);
    m_pHeading->setObjectName(QStringLiteral("m_pHeading"));
    m_pHeading->setStyleSheet(QStringLiteral("font-size: 36px"));
    m_pHeading->setAlignment(Qt::AlignHCenter | Qt::AlignTop | Qt::AlignVCenter);
    heading->addWidget(m_pHeading, 0, 0);
    if (!m_strRecentFile.isEmpty()) {
        m_pRecentButton = new QPushButton(m_strRecentFile, this);
        m_pRecentButton->setObjectName(QStringLiteral("m_pRecentButton"));
        m_pRecentButton->setFlat(true);
        m_pRecentButton->setToolTip(QStringLiteral("单击打开工程"));
        connect(m_pRecentButton, &QPushButton::clicked, this, &CFirstOpenDialog::OpenLastRecentFile);
        heading->addWidget(m_pRecentButton, 1, 0);
        heading->setSpacing(15);
    }

    m_pOpenButton = ImageButton(QStringLiteral(":/images/open_click.png"), QStringLiteral("打开"));
    m_pOpenButton->setObjectName(QStringLiteral("m_pOpenButton"));
    m_pNewButton = ImageButton(QStringLiteral(":/images/new_click.png"), QStringLiteral("新建"));
    m_pNewButton->setObjectName(QStringLiteral("m_pNewButton"));
    m_pExitButton = ImageButton(QStringLiteral(":/images/shutdown_click.png"), QStringLiteral("退出"));
    m_pExitButton->setObjectName(QStringLiteral("m_pExitButton"));
    connect(m_pOpenButton, &QPushButton::clicked, this, &CFirstOpenDialog::OpenFile);
    connect(m_pNewButton, &QPushButton::clicked, this, &CFirstOpenDialog::NewFile);
    connect(m_pExitButton, &QPushButton::clicked, this, &CFirstOpenDialog::CloseProject);

    auto* row = new QHBoxLayout;
    row->setSpacing(80);
    for (QPushButton* button : {m_pOpenButton, m_pNewButton, m_pExitButton})
        row->addWidget(button);
    // Constructed on the dialog, so it becomes the layout that the guard at the top checks. The
    // heading and the button row have no parent until they are added to it.
    auto* outer = new QGridLayout(this);
    outer->setContentsMargins(50, 50, 50, 50);
    outer->setSpacing(300);
    outer->addLayout(heading, 0, 0);
    outer->addLayout(row, 1, 0);
}

// Makes a button exactly as large as its picture, with the tip as its only wording. A picture that
// fails to load has size 0 x 0 and gets no mask.
QPushButton* CFirstOpenDialog::ImageButton(const QString& image, const QString& tip)
{
    const QPixmap picture(image);
    // Return presses the button that has the focus (auto-default), never one fixed choice: a
    // single default would be the last made, "退出".
    auto* button = new QPushButton(this);
    button->setAutoDefault(true);
    button->setBackgroundRole(QPalette::Base);
    button->setFixedSize(picture.size());
    // Clipped to the picture's own shape, so only the drawn part takes clicks.
    if (!picture.isNull())
        button->setMask(QBitmap::fromImage(picture.toImage().createHeuristicMask(true)));
    button->setIcon(QIcon(picture));
    button->setIconSize(picture.size());
    button->setToolTip(tip);
    return button;
}

// Takes a pointer to one of EventManager's signals, so the four slots share a single sequence.
// Hiding already tells the modal loop to end, but exec() cannot return before this handler does;
// receivers connected directly therefore run while ShowStartPage is still waiting.
template <typename Signal> void CFirstOpenDialog::Choose(Signal signal)
{
    // Hidden first, so whatever the receiver opens is not covered by the page.
    hide();
    // The parentheses around the member access are required, because the call operator binds
    // tighter than ->*.
    emit(EventManager::instance()->*signal)();
    close();
}

void CFirstOpenDialog::OpenFile()
{
    Choose(&EventManager::inputOpenFile);
}

void CFirstOpenDialog::NewFile()
{
    Choose(&EventManager::inputNewFile);
}

void CFirstOpenDialog::OpenLastRecentFile()
{
    Choose(&EventManager::inputOpenLastRecentFile);
}

void CFirstOpenDialog::CloseProject()
{
    Choose(&EventManager::inputCloseProject);
}
