/*
 * Lets the operator pick one of eight layout templates and add it repeatedly. The constructor
 * stacks the title bar, the thumbnail list and the two buttons. A thumbnail's select signal
 * reaches select(), which keeps at most one checked and remembers its style in m_selected; the add
 * button then reports that style through addItem.
 */
#include "ui/layout/ZVAddPictureWidget.h"

#include "ui/layout/ZVSimpleTitlebar.h"
#include "ui/layout/ZvLayoutThumbnails.h"
#include "ui/widgets/FlowLayout.h"
#include "ui/widgets/ZVButton.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QVBoxLayout>
#include <QVariant>

ZVAddPictureWidget::ZVAddPictureWidget(QWidget* parent) : ZVBaseDlg(parent), m_pTitlebar(new ZVSimpleTitlebar(this))
{
    ZVPictureWidget::RegisterStyleType();
    setObjectName(QStringLiteral("ZVAddPictureWidget"));
    setAttribute(Qt::WA_StyledBackground, true);
    m_pTitlebar->setTitle(QStringLiteral("画中画样式"));

    m_pAdd = new ZVButton(QStringLiteral("ZVAddPictureWidget_add"), this);
    m_pAdd->setText(QStringLiteral("确认添加"));
    m_pCancel = new ZVButton(QStringLiteral("ZVAddPictureWidget_cancel"), this);
    m_pCancel->setText(QStringLiteral("取消"));
    connect(m_pAdd, &ZVButton::clicked, this, &ZVAddPictureWidget::addItem_t);
    connect(m_pCancel, &ZVButton::clicked, this, &ZVAddPictureWidget::reject);
    auto* buttons = new QHBoxLayout();
    buttons->setSpacing(10);
    buttons->addStretch();
    buttons->addWidget(m_pAdd);
    buttons->addWidget(m_pCancel);

    auto* body = new QVBoxLayout();
    body->setSpacing(28);
    body->setContentsMargins(12, 12, 12, 30);
    body->addWidget(BuildTemplateList());
    body->addLayout(buttons);

    auto* outer = new QVBoxLayout(this);
    outer->setSpacing(0);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(m_pTitlebar);
    outer->addLayout(body);
    // Four templates to a row, two rows.
    setMinimumWidth(640);
    resize(640, 400);
}

ZVAddPictureWidget::~ZVAddPictureWidget() = default;

QWidget* ZVAddPictureWidget::BuildTemplateList()
{
    auto* frame = new QFrame(this);
    frame->setObjectName(QStringLiteral("ZVPictureInPictureWidget"));
    frame->setProperty("type", QStringLiteral("ZVAddPictureWidget_ZVPictureInPictureWidget"));
    auto* flow = new FlowLayout(20, 24, 24);
    flow->setContentsMargins(26, 20, 0, 30);
    frame->setLayout(flow);
    // Styles start at 1, which leaves 0 free to mean that no template is chosen.
    for (PictureInPictureStyle style = 1; style <= 8; ++style) {
        ZVPictureWidget* thumbnail = ZvLayoutThumbnails::Create(style, 0);
        connect(thumbnail, &ZVPictureWidget::select, this, &ZVAddPictureWidget::select);
        // Adding to the frame's layout gives the thumbnail its parent; m_templates merely refers
        // to it.
        flow->addWidget(thumbnail);
        m_templates << thumbnail;
    }
    return frame;
}

void ZVAddPictureWidget::select(ZVPictureWidget* pictureWidget)
{
    // Unchecks the others, which makes the thumbnails behave as a single choice. A null argument
    // unchecks them all.
    for (ZVPictureWidget* t : qAsConst(m_templates))
        if (t != pictureWidget)
            t->SetChecked(false);
    // Asks the thumbnail for its state, because select can also follow an uncheck; the choice then
    // falls back to 0.
    m_selected = pictureWidget && pictureWidget->IsChecked() ? pictureWidget->GetStyle() : 0;
}

void ZVAddPictureWidget::addItem_t()
{
    // The dialog stays open and the choice is kept, so another click adds the same template again.
    emit addItem(m_selected);
}
