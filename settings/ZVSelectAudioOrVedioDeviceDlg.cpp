/*
 * Builds a fixed set of widgets in the constructor: a title bar, two captioned drop-down lists and
 * a row with two buttons. The title bar and the buttons come from the shared form helpers, the
 * lists from AddDeviceRow, which is called once per device kind. The widgets are kept in public
 * members for outside use, while Qt's parent-child tree owns them. No device is looked up here.
 */
#include "settings/ZVSelectAudioOrVedioDeviceDlg.h"

#include "settings/ZvFormParts.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

using namespace ZvFormParts;

ZVSelectAudioOrVedioDeviceDlg::ZVSelectAudioOrVedioDeviceDlg(QWidget* parent) : ZVBaseDlg(parent)
{
    // The name must be settled before the style sheet below, whose selector is built from
    // objectName(). A name that is already set is kept.
    if (objectName().isEmpty())
        setObjectName(QStringLiteral("ZVSelectAudioOrVedioDeviceDlg"));
    setWindowTitle(QStringLiteral("ZVSelectAudioOrVedioDeviceDlg"));
    resize(504, 249);
    setStyleSheet(QStringLiteral("QDialog#%1{background-color:#636363;border:1px groove #4d4d4d;}").arg(objectName()));

    auto* verticalLayout_4 = new QVBoxLayout(this);
    verticalLayout_4->setObjectName(QStringLiteral("verticalLayout_4"));
    verticalLayout_4->setSpacing(6);
    // Left, top and right margins are zero so that the title bar reaches the edges; the bottom
    // keeps the margin the layout got from the style.
    verticalLayout_4->setContentsMargins(0, 0, 0, verticalLayout_4->contentsMargins().bottom());
    const TitleBar title =
        MakeTitleBar(this, QStringLiteral("selectAudioOrVedioDeviceDlgChildWidget"), QStringLiteral("verticalLayout_5"),
                     QStringLiteral("label"), QStringLiteral("选择音视频设备"),
                     QStringLiteral("selectAudioOrVedioDeviceDlgClosePushButton"), 31,
                     QStringLiteral("background-color:#535353;border-bottom:1px groove #4d4d4d;"));
    selectAudioOrVedioDeviceDlgChildWidget = title.bar;
    label = title.caption;
    selectAudioOrVedioDeviceDlgClosePushButton = title.close;
    verticalLayout_4->addWidget(title.bar);

    auto* verticalLayout_3 = new QVBoxLayout;
    verticalLayout_3->setObjectName(QStringLiteral("verticalLayout_3"));
    const QMargins m = verticalLayout_3->contentsMargins();
    verticalLayout_3->setContentsMargins(20, m.top(), 20, m.bottom());
    verticalLayout_4->addLayout(verticalLayout_3);
    verticalLayout_3->addSpacerItem(Spacer(Qt::Vertical));
    // AddDeviceRow stores the new caption in label_2 through its reference parameter and returns
    // the list. The order of the two calls is the order on the form, video above audio.
    veidoDeviceComboBox = AddDeviceRow(verticalLayout_3, "verticalLayout", "horizontalLayout_3", label_2, "label_2",
                                       QStringLiteral("视频设备"), "veidoDeviceComboBox");
    audioDeviceComboBox = AddDeviceRow(verticalLayout_3, "verticalLayout_2", "horizontalLayout_4", label_3, "label_3",
                                       QStringLiteral("音频设备"), "audioDeviceComboBox");

    auto* horizontalLayout_2 = new QHBoxLayout;
    horizontalLayout_2->setObjectName(QStringLiteral("horizontalLayout_2"));
    horizontalLayout_2->addSpacerItem(Spacer(Qt::Horizontal));
    selectAudioOrVedioDeviceDlgConfirmPushButton =
        MakeButton(this, QStringLiteral("selectAudioOrVedioDeviceDlgConfirmPushButton"), QStringLiteral("确定"),
                   ConfirmButtonStyle());
    selectAudioOrVedioDeviceDlgCancelPushButton = MakeButton(
        this, QStringLiteral("selectAudioOrVedioDeviceDlgCancelPushButton"), QStringLiteral("取消"), CancelButtonStyle());
    horizontalLayout_2->addWidget(selectAudioOrVedioDeviceDlgConfirmPushButton);
    horizontalLayout_2->addWidget(selectAudioOrVedioDeviceDlgCancelPushButton);
    verticalLayout_3->addLayout(horizontalLayout_2);
    connect(selectAudioOrVedioDeviceDlgCancelPushButton, &QPushButton::clicked, this, &QDialog::close);

    // Each call places its second widget right after its first, so the calls must follow the
    // chain: confirm, cancel, video list, audio list, close button.
    setTabOrder(selectAudioOrVedioDeviceDlgConfirmPushButton, selectAudioOrVedioDeviceDlgCancelPushButton);
    setTabOrder(selectAudioOrVedioDeviceDlgCancelPushButton, veidoDeviceComboBox);
    setTabOrder(veidoDeviceComboBox, audioDeviceComboBox);
    setTabOrder(audioDeviceComboBox, selectAudioOrVedioDeviceDlgClosePushButton);
}

ZVSelectAudioOrVedioDeviceDlg::~ZVSelectAudioOrVedioDeviceDlg() = default;

// Builds the column from the inside out: the caption row first, then the list under it, and last
// the whole column is appended to `body`.
QComboBox* ZVSelectAudioOrVedioDeviceDlg::AddDeviceRow(QVBoxLayout* body, const char* columnName, const char* rowName,
                                                        QLabel*& caption, const char* captionName, const QString& text,
                                                        const char* listName)
{
    auto* column = new QVBoxLayout;
    column->setObjectName(QLatin1String(columnName));
    auto* row = new QHBoxLayout;
    row->setObjectName(QLatin1String(rowName));
    // The dialog is named as parent at once because the column belongs to no widget until it joins
    // `body`. The dialog therefore owns the caption and the list from the start.
    caption = new QLabel(text, this);
    caption->setObjectName(QLatin1String(captionName));
    caption->setFixedHeight(32);
    caption->setStyleSheet(CaptionStyle());
    row->addWidget(caption);
    row->addSpacerItem(Spacer(Qt::Horizontal));
    column->addLayout(row);

    auto* list = new QComboBox(this);
    list->setObjectName(QLatin1String(listName));
    // Being editable, the list accepts typed text even while it holds no entries.
    list->setEditable(true);
    list->setFixedHeight(30);
    list->setMinimumWidth(150);
    list->setStyleSheet(ComboStyle(10));
    column->addWidget(list);
    body->addLayout(column);
    return list;
}
