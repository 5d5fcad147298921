/*
 * Edits the animation settings of one cartoon: effect, duration, delay and repeat count. The
 * fields are filled from the cartoon once, and later edits are written straight back to it; timing
 * edits are also announced through CGEventManager under the cartoon's index. Duration and delay
 * are stored when their field loses focus, effect and repeat as soon as the selection changes.
 * When the cartoon signals that it is getting ready, the chosen effect is applied again and built
 * for the item window's area. Once the cartoon is detached, the form still shows its values but
 * its controls no longer change it.
 */
#include "ui/cg/ZVCartoonSetWidget.h"

#include "cg/CGEventManager.h"
#include "cg/CartoonType.h"
#include "cg/ZVCGGlobalSetting.h"
#include "cg/ZVCartoon.h"

#include <QComboBox>
#include <QDoubleValidator>
#include <QFormLayout>
#include <QJsonDocument>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QStandardItemModel>
#include <QVBoxLayout>

ZVCartoonSetWidget::ZVCartoonSetWidget(ZVCartoon* cartoon, QWidget* itemWindow, QWidget* parent)
    : QWidget(parent)
    , m_cartoon(cartoon)
    , m_itemWindow(itemWindow)
{
    // Creates the fields that the rest of the constructor uses, so it must come first.
    BuildForm();
    m_uiDuration->installEventFilter(this);
    m_uiTimeDelay->installEventFilter(this);
    m_uiEffect->setView(new QListView(m_uiEffect));
    m_uiRepeat->setView(new QListView(m_uiRepeat));

    // One validator serves both fields: 0 to 100 seconds with at most two decimals.
    auto* validator = new QDoubleValidator(0, 100, 2, this);
    m_uiDuration->setValidator(validator);
    m_uiTimeDelay->setValidator(validator);
    // Entries run from 0 to 10 in order, so an entry's index is also its repeat count. Setting the
    // index below and slotRepeatTimesChanged both rely on this.
    for (int repeat = 0; repeat <= 10; ++repeat)
        m_uiRepeat->addItem(QString::number(repeat));

    // Six significant digits without trailing zeros: 0.5 shows as 0.5 and 2.0 as 2.
    m_uiDuration->setText(QString::number(double(m_cartoon->GetDuration()), 'g', 6));
    m_uiTimeDelay->setText(QString::number(double(m_cartoon->GetDelayTime()), 'g', 6));
    m_uiRepeat->setCurrentIndex(m_cartoon->GetRepeat());
    // The model has to be in place before the name is selected, because a list that is not
    // editable can only select an entry it holds.
    if (ZVCGGlobalSetting* store = ZVCGGlobalSetting::GetInstance())
        m_uiEffect->setModel(store->GetEffectModel());
    m_uiEffect->setCurrentText(m_cartoon->GetName());

    // Connected after the fields are filled, so filling them changes nothing.
    if (!m_cartoon->IsDetach()) {
        connect(m_uiEffect, &QComboBox::currentTextChanged, this, &ZVCartoonSetWidget::slotTypeChanged);
        connect(m_uiRepeat, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
                &ZVCartoonSetWidget::slotRepeatTimesChanged);
        connect(m_uiPreView, &QPushButton::clicked, this, &ZVCartoonSetWidget::slotPreView);
        connect(m_cartoon, &ZVCartoon::signalGetReady, this, &ZVCartoonSetWidget::slotUpdateType);
    }
}

ZVCartoonSetWidget::~ZVCartoonSetWidget() = default;

void ZVCartoonSetWidget::BuildForm()
{
    // The style sheet below selects by this object name, as the one for the inner widget does by
    // "widget"; renaming either one loses its colours and border.
    setObjectName(QStringLiteral("ZVCartoonSetWidget"));
    resize(242, 193);
    setStyleSheet(QStringLiteral("QWidget#ZVCartoonSetWidget{background-color:#4a4a4a;color:rgb(183,183,183);"
                                 "border:1px outset rgb(0,0,0);outline:none;}"));
    auto* outer = new QVBoxLayout(this);
    outer->setObjectName(QStringLiteral("verticalLayout"));
    outer->setSpacing(0);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* body = new QWidget(this);
    body->setObjectName(QStringLiteral("widget"));
    body->setStyleSheet(QStringLiteral("QWidget#widget{background-color:rgb(85,85,85);color:rgb(183,183,183);"
                                       "border:none;border-bottom:1px solid rgb(20,20,20);}"
                                       "QLabel{color:rgb(183,183,183);}"));
    outer->addWidget(body);
    auto* form = new QFormLayout(body);
    form->setObjectName(QStringLiteral("formLayout"));
    form->setSpacing(6);
    form->setContentsMargins(11, 11, 11, 11);

    m_uiEffect = new QComboBox(body);
    m_uiEffect->setObjectName(QStringLiteral("m_uiEffect"));
    m_uiDuration = new QLineEdit(body);
    m_uiDuration->setObjectName(QStringLiteral("m_uiDuration"));
    m_uiTimeDelay = new QLineEdit(body);
    m_uiTimeDelay->setObjectName(QStringLiteral("m_uiTimeDelay"));
    m_uiRepeat = new QComboBox(body);
    m_uiRepeat->setObjectName(QStringLiteral("m_uiRepeat"));
    m_uiPreView = new QPushButton(QStringLiteral("预览"), body);
    m_uiPreView->setObjectName(QStringLiteral("m_uiPreView"));
    // The casts give the list one common element type, which the loop needs to deduce it.
    for (QWidget* field : {static_cast<QWidget*>(m_uiEffect), static_cast<QWidget*>(m_uiDuration),
                           static_cast<QWidget*>(m_uiTimeDelay), static_cast<QWidget*>(m_uiRepeat)})
        field->setMinimumHeight(30);
    m_uiPreView->setFixedHeight(30);

    form->addRow(new QLabel(QStringLiteral("动效"), body), m_uiEffect);
    form->addRow(new QLabel(QStringLiteral("时长（秒）"), body), m_uiDuration);
    form->addRow(new QLabel(QStringLiteral("延时（秒）"), body), m_uiTimeDelay);
    form->addRow(new QLabel(QStringLiteral("重复"), body), m_uiRepeat);
    form->addRow(QString(), m_uiPreView);
}

// Stores a typed duration or delay when editing ends. Enter only drops the focus, and the FocusOut
// that follows does the storing, so Enter, Tab and a click elsewhere share one path. The detached
// state is tested on each event because the filter stays installed after DetachFromCartoon.
bool ZVCartoonSetWidget::eventFilter(QObject* watched, QEvent* event)
{
    if (m_cartoon->IsDetach() || (watched != m_uiDuration && watched != m_uiTimeDelay))
        return QWidget::eventFilter(watched, event);
    auto* field = static_cast<QLineEdit*>(watched);
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter)
            field->clearFocus();
    } else if (event->type() == QEvent::FocusOut) {
        if (field == m_uiDuration)
            slotDurationChanged();
        else
            slotDelayTimeChanged();
    }
    // The event goes on to the line edit, which still needs it for its own key and focus handling.
    return false;
}

// Sends all three timing values whichever one changed, read from the fields and not from the
// cartoon. With 1.5, 0.5 and 2 in the form, listeners get exactly these along with the index. A
// field that holds no number counts as 0.
void ZVCartoonSetWidget::AnnounceTiming()
{
    CGEventManager::EmitSetAnimate(CGEventManager::GetInstance(), m_cartoon->GetIndex(),
                                   m_uiDuration->text().toFloat(), m_uiTimeDelay->text().toFloat(),
                                   m_uiRepeat->currentText().toInt());
}

void ZVCartoonSetWidget::slotDurationChanged()
{
    // Stored before the announcement, so a listener that asks the cartoon already finds the new
    // value. The delay and repeat slots keep the same order.
    m_cartoon->SetDuration(m_uiDuration->text().toFloat());
    AnnounceTiming();
}

void ZVCartoonSetWidget::slotDelayTimeChanged()
{
    m_cartoon->SetDelayTime(m_uiTimeDelay->text().toFloat());
    AnnounceTiming();
}

void ZVCartoonSetWidget::slotRepeatTimesChanged(int iRepeat)
{
    // The combo box index can be stored directly because it equals the count.
    m_cartoon->SetRepeat(iRepeat);
    AnnounceTiming();
}

void ZVCartoonSetWidget::slotPreView()
{
    // Plays nothing itself; the receiver of the signal finds the cartoon by its index.
    emit signalBeginPreview(m_cartoon->GetIndex());
}

// Turns an effect name into a setting of the cartoon. Built-in types are searched first, so a
// stored effect with the name of a built-in one is not reached. Other names are looked up in the
// global store, whose content is JSON.
void ZVCartoonSetWidget::slotTypeChanged(const QString& strEffect)
{
    for (const CartoonType& type : CartoonTypeTable) {
        if (type.Name() == strEffect) {
            m_cartoon->SetEffectType(type.id);
            return;
        }
    }
    ZVCGGlobalSetting* store = ZVCGGlobalSetting::GetInstance();
    // Without a store the content stays empty, which leads to the same fallback as an unknown
    // name.
    const QByteArray content = store ? store->GetEffectContent(strEffect) : QByteArray();
    if (!content.isEmpty()) {
        m_cartoon->SetCustomEffect(QJsonDocument::fromJson(content).object());
        return;
    }
    // A name without a stored effect falls back to the still animation; the
    // list's change runs this slot again.
    m_uiEffect->setCurrentText(CartoonTypeTable[0].Name());
}

// The effect is set first, because the preset is then built from it. The area is the item window's
// place in its parent: at 100, 50 with a size of 300 by 80 it is the rectangle (100, 50, 300, 80).
// Without an item window it stays an empty rectangle at the origin.
void ZVCartoonSetWidget::slotUpdateType()
{
    slotTypeChanged(m_uiEffect->currentText());
    QRectF area;
    if (m_itemWindow)
        area = QRectF(m_itemWindow->pos(), QSizeF(m_itemWindow->geometry().size()));
    m_cartoon->BuildPresetEffect(area);
}

// Undoes the connections made in the constructor and then marks the cartoon, which also stops the
// event filter from storing text. A second call returns at once. A connection added to the
// constructor's attached branch needs its counterpart here.
void ZVCartoonSetWidget::DetachFromCartoon()
{
    if (m_cartoon->IsDetach())
        return;
    disconnect(m_uiEffect, &QComboBox::currentTextChanged, this, &ZVCartoonSetWidget::slotTypeChanged);
    disconnect(m_uiRepeat, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
               &ZVCartoonSetWidget::slotRepeatTimesChanged);
    disconnect(m_uiPreView, &QPushButton::clicked, this, &ZVCartoonSetWidget::slotPreView);
    disconnect(m_cartoon, &ZVCartoon::signalGetReady, this, &ZVCartoonSetWidget::slotUpdateType);
    m_cartoon->SetDetach(true);
}

void ZVCartoonSetWidget::SetDelayTime(float seconds)
{
    // Setting the text from code causes no focus change, so this path stores the delay without
    // announcing it.
    m_uiTimeDelay->setText(QString::number(double(seconds), 'g', 6));
    m_cartoon->SetDelayTime(seconds);
}

// Takes the length of all repeats together and stores that of a single run: 6 seconds with 3
// repeats gives 2 in the field and in the cartoon. With a repeat count of 0 there is nothing to
// divide by, and both keep their value. Like SetDelayTime it makes no announcement.
void ZVCartoonSetWidget::SetDuration(float seconds)
{
    const int repeat = m_cartoon->GetRepeat();
    if (repeat == 0)
        return;
    const float duration = seconds / float(repeat);
    m_uiDuration->setText(QString::number(double(duration), 'g', 6));
    m_cartoon->SetDuration(duration);
}
