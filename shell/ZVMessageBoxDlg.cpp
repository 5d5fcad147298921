/*
 * Shows a message with a chosen set of standard buttons, either blocking until it is answered or
 * as a modal notice that deletes itself. The constructor builds the fixed layout first, then adds
 * the button box, whose buttons are styled, named and labelled by their standard code. A click is
 * recorded and ends the dialog with that code, while the title bar's close button ends it with -1,
 * and ShowMessage turns both into a StandardButton. The button labels are set again on every
 * language change, because the box would otherwise return to the theme's texts.
 */
#include "shell/ZVMessageBoxDlg.h"

#include <QAbstractButton>
#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QSpacerItem>
#include <QVBoxLayout>

#include <utility>

namespace {

const char* const kIconPath = ":/ZVCorvanta/Resources/studio_messageBox.png";

// The button box's rule sits in the dialog's own sheet so the box reads it the moment it is made:
// Windows order (Yes/Ok before No/Cancel) and no theme icons, whatever the desktop's style says.
const char* const kDialogStyle =
    "QWidget#ZVMessageBoxDlg{background-color:#636363;border:2px solid #4d4d4d;}"
    "QDialogButtonBox{button-layout:0;dialogbuttonbox-buttons-have-icons:0;}";
// The content height of 30 plus the 2-pixel top border makes 32, the maximum height BuildForm
// gives this widget; the bottom border is off and adds nothing.
const char* const kTitleBarStyle =
    "QWidget#widget{background-color:#535353;border:2px solid #535353;border-bottom:none;"
    "min-height:30px;max-height:30px;}";
const char* const kTitleStyle = "color:#ffffff;font:12pt \"宋体\";border:none;background:transparent;";
// The pressed rule stands after the hover rule because both match while the mouse holds the button
// down, and the later of two equal rules wins.
const char* const kCloseStyle =
    "QPushButton{min-width:26px;max-width:26px;min-height:26px;max-height:26px;border:none;"
    "background-image:url(:/ZVCorvanta/Resources/navigationbaricon/studio210.png);"
    "background-position:center;background-repeat:no-repeat;}"
    "QPushButton:hover{background-image:url(:/ZVCorvanta/Resources/navigationbaricon/studio170.png);}"
    "QPushButton:pressed,QPushButton:checked{"
    "background-image:url(:/ZVCorvanta/Resources/navigationbaricon/studio183.png);}";
const char* const kTextStyle = "color:#cbcbcb;font:12pt \"宋体\";background:transparent;min-height:32px;";
// Equal minimum and maximum fix the content at 72 by 30, so with the 1-pixel border each button
// takes 74 by 32 whatever its text.
const char* const kConfirmStyle =
    "QPushButton{min-width:72px;max-width:72px;min-height:30px;max-height:30px;color:#ffffff;"
    "background-color:rgb(255,100,32);border:1px solid #434343;border-radius:3px;font:12pt \"宋体\";}";
const char* const kRefuseStyle =
    "QPushButton{min-width:72px;max-width:72px;min-height:30px;max-height:30px;color:#cbcbcb;"
    "background-color:#787878;border:1px solid #434343;border-radius:3px;font:12pt \"宋体\";}"
    "QPushButton:hover{background-color:rgb(115,115,115);}"
    "QPushButton:pressed{background-color:#3a3a3a;}";

} // namespace

// BuildForm must come first, since the labels and the button row's layout used below are created
// there. The buttons exist only after setStandardButtons, so default, style and text follow it.
ZVMessageBoxDlg::ZVMessageBoxDlg(QWidget* parent, const QString& title, const QString& text,
                                 QDialogButtonBox::StandardButtons buttons,
                                 QDialogButtonBox::StandardButton defaultButton)
    : ZVBaseDlg(parent)
{
    BuildForm();
    m_pTitleLabel->setText(title);
    m_pTextLabel->setText(text);

    m_pButtonBox = new QDialogButtonBox(this);
    m_pButtonBox->setStandardButtons(buttons);
    // Qt makes the first auto-default button of a shown dialog the default one; only the
    // requested button may answer Return.
    for (QAbstractButton* b : m_pButtonBox->buttons()) {
        // buttons() returns the abstract base, while the auto-default property belongs to
        // QPushButton, hence the cast.
        if (auto* push = qobject_cast<QPushButton*>(b))
            push->setAutoDefault(false);
    }
    SetDefaultButton(defaultButton);
    StyleButtons();
    m_pIconLabel->setPixmap(QPixmap(QString::fromLatin1(kIconPath)));
    // The row already holds an expanding spacer, so the box ends up at the right edge.
    m_pHLayout->addWidget(m_pButtonBox);
    SetButtonTexts();

    // Only clicked is connected, not the box's accepted or rejected, so each button press ends the
    // dialog through one path and with its own code.
    connect(m_pButtonBox, &QDialogButtonBox::clicked, this, &ZVMessageBoxDlg::onButtonClicked);
    connect(m_pClosePushButton, &QPushButton::clicked, this, &ZVMessageBoxDlg::closeButtonClicked);
}

ZVMessageBoxDlg::~ZVMessageBoxDlg() = default;

// Runs the dialog on the stack and returns once it is closed. The answer is taken from the clicked
// button, not from exec()'s result, which serves here only to detect the close button.
int ZVMessageBoxDlg::ShowMessage(QWidget* parent, const QString& title, const QString& text,
                                 QDialogButtonBox::StandardButtons buttons,
                                 QDialogButtonBox::StandardButton defaultButton)
{
    ZVMessageBoxDlg dialog(parent, title, text, buttons, defaultButton);
    // Closing from the title bar counts as No even when the box has no such button: a box with Ok
    // alone returns Ok when clicked and No when closed this way.
    if (dialog.exec() == -1)
        return QDialogButtonBox::No;
    // StandardButtonOf maps a null button to NoButton, so a run that ends without a recorded click
    // is not mistaken for an answer.
    return dialog.StandardButtonOf(dialog.ClickedButton());
}

// Returns at once, while the notice is still open. The box deletes itself when closed, so the
// caller must not delete it afterwards or use the pointer beyond that point.
ZVMessageBoxDlg* ZVMessageBoxDlg::ShowNotice(QWidget* parent, const QString& title, const QString& text)
{
    auto* box = new ZVMessageBoxDlg(parent, title, text, QDialogButtonBox::Ok, QDialogButtonBox::Ok);
    box->setAttribute(Qt::WA_DeleteOnClose);
    // Set before show(), because a change of modality does not take effect on a window that is
    // already visible.
    box->setModal(true);
    box->show();
    return box;
}

// Creates everything except the button box, which the constructor adds to m_pHLayout. The title
// and text set here are placeholders that the constructor overwrites.
void ZVMessageBoxDlg::BuildForm()
{
    // A name set earlier is kept; the background and border rule in kDialogStyle matches only the
    // name given here.
    if (objectName().isEmpty())
        setObjectName(QStringLiteral("ZVMessageBoxDlg"));
    resize(381, 170);
    setWindowTitle(QStringLiteral("ZVMessageBoxDlg"));
    setStyleSheet(QString::fromUtf8(kDialogStyle));

    verticalLayout_4 = new QVBoxLayout(this);
    verticalLayout_4->setObjectName(QStringLiteral("verticalLayout_4"));
    verticalLayout_4->setSpacing(6);
    verticalLayout_4->setContentsMargins(2, 2, 2, 0);
    verticalLayout_3 = new QVBoxLayout();
    verticalLayout_3->setObjectName(QStringLiteral("verticalLayout_3"));
    verticalLayout_3->setSpacing(6);

    widget = new QWidget(this);
    widget->setObjectName(QStringLiteral("widget"));
    widget->setMaximumHeight(32);
    widget->setStyleSheet(QString::fromUtf8(kTitleBarStyle));
    verticalLayout = new QVBoxLayout(widget);
    verticalLayout->setObjectName(QStringLiteral("verticalLayout"));
    verticalLayout->setSpacing(6);
    verticalLayout->setContentsMargins(14, 0, 14, 0);
    horizontalLayout = new QHBoxLayout();
    horizontalLayout->setObjectName(QStringLiteral("horizontalLayout"));
    horizontalLayout->setSpacing(6);
    m_pTitleLabel = new QLabel(widget);
    m_pTitleLabel->setObjectName(QStringLiteral("m_pTitleLabel"));
    m_pTitleLabel->setFixedHeight(30);
    m_pTitleLabel->setTextFormat(Qt::PlainText);
    m_pTitleLabel->setStyleSheet(QString::fromUtf8(kTitleStyle));
    m_pTitleLabel->setText(QStringLiteral("提示"));
    horizontalLayout->addWidget(m_pTitleLabel);
    // The expanding spacer takes the free width and pushes the close button to the right end of
    // the title bar.
    horizontalLayout->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    m_pClosePushButton = new QPushButton(widget);
    m_pClosePushButton->setObjectName(QStringLiteral("m_pClosePushButton"));
    // Return must not close the box through this button, so it is kept out of the automatic
    // default choice.
    m_pClosePushButton->setAutoDefault(false);
    m_pClosePushButton->setStyleSheet(QString::fromUtf8(kCloseStyle));
    horizontalLayout->addWidget(m_pClosePushButton);
    verticalLayout->addLayout(horizontalLayout);
    verticalLayout_3->addWidget(widget);

    verticalLayout_2 = new QVBoxLayout();
    verticalLayout_2->setObjectName(QStringLiteral("verticalLayout_2"));
    verticalLayout_2->setSpacing(6);
    verticalLayout_2->setContentsMargins(20, -1, 20, -1);
    // Expanding spacers above and below, and left and right of the icon and text, keep that group
    // in the middle when the dialog's size changes.
    verticalLayout_2->addItem(new QSpacerItem(20, 40, QSizePolicy::Minimum, QSizePolicy::Expanding));
    horizontalLayout_2 = new QHBoxLayout();
    horizontalLayout_2->setObjectName(QStringLiteral("horizontalLayout_2"));
    horizontalLayout_2->setSpacing(6);
    horizontalLayout_2->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    m_pIconLabel = new QLabel(this);
    m_pIconLabel->setObjectName(QStringLiteral("m_pIconLabel"));
    m_pIconLabel->setStyleSheet(QStringLiteral("background:transparent;"));
    horizontalLayout_2->addWidget(m_pIconLabel);
    m_pTextLabel = new QLabel(this);
    m_pTextLabel->setObjectName(QStringLiteral("m_pTextLabel"));
    // Messages can come from elsewhere, such as the login service's error text; plain text shows
    // any markup in them literally.
    m_pTextLabel->setTextFormat(Qt::PlainText);
    m_pTextLabel->setStyleSheet(QString::fromUtf8(kTextStyle));
    m_pTextLabel->setText(QStringLiteral("TextLabel"));
    horizontalLayout_2->addWidget(m_pTextLabel);
    horizontalLayout_2->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    verticalLayout_2->addLayout(horizontalLayout_2);
    verticalLayout_2->addItem(new QSpacerItem(20, 40, QSizePolicy::Minimum, QSizePolicy::Expanding));
    verticalLayout_3->addLayout(verticalLayout_2);

    line = new QFrame(this);
    line->setObjectName(QStringLiteral("line"));
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    line->setStyleSheet(QStringLiteral("background-color:rgb(99,99,99);"));
    verticalLayout_3->addWidget(line);

    m_pHLayout = new QHBoxLayout();
    m_pHLayout->setObjectName(QStringLiteral("m_pHLayout"));
    m_pHLayout->setSpacing(6);
    m_pHLayout->setContentsMargins(-1, 10, 20, 15);
    m_pHLayout->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    verticalLayout_3->addLayout(m_pHLayout);
    verticalLayout_4->addLayout(verticalLayout_3);
}

// Gives the affirmative buttons one look and the declining ones another, and names each after its
// code. A standard button outside this table keeps the look it inherits.
void ZVMessageBoxDlg::StyleButtons()
{
    struct Look { QDialogButtonBox::StandardButton code; const char* name; const char* style; };
    const Look looks[] = {
        {QDialogButtonBox::Yes, "Yes", kConfirmStyle},
        {QDialogButtonBox::No, "No", kRefuseStyle},
        {QDialogButtonBox::Ok, "Ok", kConfirmStyle},
        {QDialogButtonBox::Cancel, "Cancel", kRefuseStyle},
    };
    for (const Look& look : looks) {
        // button() returns null for a code the box was not given, so the table may list more
        // buttons than are present.
        if (QPushButton* b = m_pButtonBox->button(look.code)) {
            b->setStyleSheet(QString::fromUtf8(look.style));
            b->setObjectName(QString::fromLatin1(look.name));
        }
    }
}

// Yes and Ok share one label, as do No and Cancel, but their codes stay distinct, so callers must
// compare against the button they asked for. Buttons not listed keep the theme's text.
void ZVMessageBoxDlg::SetButtonTexts()
{
    const std::pair<QDialogButtonBox::StandardButton, QString> texts[] = {
        {QDialogButtonBox::Ok, QStringLiteral("确定")},
        {QDialogButtonBox::Cancel, QStringLiteral("取消")},
        {QDialogButtonBox::Yes, QStringLiteral("确定")},
        {QDialogButtonBox::No, QStringLiteral("取消")},
    };
    for (const auto& t : texts) {
        if (QPushButton* b = m_pButtonBox->button(t.first))
            b->setText(t.second);
    }
}

void ZVMessageBoxDlg::SetTitle(const QString& title)
{
    m_pTitleLabel->setText(title);
}

void ZVMessageBoxDlg::SetText(const QString& text)
{
    m_pTextLabel->setText(text);
}

// Replaces the default icon; a path that cannot be loaded gives a null pixmap and leaves the icon
// area empty.
void ZVMessageBoxDlg::SetIcon(const QString& path)
{
    m_pIconLabel->setPixmap(QPixmap(path));
}

// A button that is not in the box changes nothing, so an earlier default stays and
// m_pDefaultButton is null only if none was ever found. showEvent relies on that.
void ZVMessageBoxDlg::SetDefaultButton(QDialogButtonBox::StandardButton button)
{
    QPushButton* b = m_pButtonBox->button(button);
    if (!b)
        return;
    // The previous default is cleared first, so moving from Ok to Cancel leaves only Cancel
    // marked.
    if (m_pDefaultButton && m_pDefaultButton != b)
        m_pDefaultButton->setDefault(false);
    b->setDefault(true);
    // The focus moves along with the default, so the keyboard acts on the same button that is
    // highlighted.
    b->setFocus(Qt::OtherFocusReason);
    m_pDefaultButton = b;
}

// Besides null, a button that does not belong to the box also yields NoButton.
QDialogButtonBox::StandardButton ZVMessageBoxDlg::StandardButtonOf(QAbstractButton* button) const
{
    return button ? m_pButtonBox->standardButton(button) : QDialogButtonBox::NoButton;
}

// The button is stored before done(), because done() ends the dialog's run and the caller asks for
// the clicked button right after. The result code is the button's own value, for example 1024 for
// Ok.
void ZVMessageBoxDlg::onButtonClicked(QAbstractButton* button)
{
    m_pClickedButton = button;
    done(m_pButtonBox->standardButton(button));
}

void ZVMessageBoxDlg::closeButtonClicked()
{
    // No standard button has the value -1, so ShowMessage can tell this apart from a click.
    done(-1);
}

void ZVMessageBoxDlg::showEvent(QShowEvent* event)
{
    ZVBaseDlg::showEvent(event);
    // On show a button box makes its first Ok-like button default when nothing else is; here
    // nothing is default unless the caller's default button is in the box.
    if (!m_pDefaultButton) {
        // Clears the whole box, not just the first button, so the result does not depend on which
        // one the box picked.
        for (QAbstractButton* b : m_pButtonBox->buttons()) {
            if (auto* push = qobject_cast<QPushButton*>(b))
                push->setDefault(false);
        }
    }
}

bool ZVMessageBoxDlg::event(QEvent* event)
{
    // The base call comes first: within it QWidget passes a language change to changeEvent and
    // then on to the children, where the button box resets its labels. Setting the texts before
    // this call would therefore be undone.
    const bool handled = ZVBaseDlg::event(event);
    // A language change reaches the button box after this dialog and gives its buttons the
    // theme's texts back; the box's own texts win.
    if (event->type() == QEvent::LanguageChange)
        SetButtonTexts();
    return handled;
}

// Runs inside the base call made by event(), before the button box has seen the language change.
// The texts set here are thus set once more when that call returns.
void ZVMessageBoxDlg::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::LanguageChange) {
        SetButtonTexts();
        return;
    }
    QWidget::changeEvent(event);
}
