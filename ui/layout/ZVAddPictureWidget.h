#pragma once
// ZVAddPictureWidget: the template chooser "画中画样式". It shows the eight layout templates as
// thumbnails (without set-up buttons); the operator checks one and adds it with "确认添加" as
// often as wanted: each click reports the checked template through addItem (0 when none is
// checked). Only "取消" or the title bar's close button ends it.
//
// The look comes from the style sheet of the window that opens it (the picture-in-picture panel
// loads the application's style file).
//
// GUI thread only.
#include "shell/ZVBaseDlg.h"
#include "ui/layout/ZVPictureWidget.h"

#include <QList>

class FlowLayout;
class ZVButton;
class ZVSimpleTitlebar;

class ZVAddPictureWidget : public ZVBaseDlg
{
    Q_OBJECT

public:
    explicit ZVAddPictureWidget(QWidget* parent = nullptr);
    ~ZVAddPictureWidget() override;

    PictureInPictureStyle SelectedStyle() const { return m_selected; }
    const QList<ZVPictureWidget*>& Templates() const { return m_templates; }
    ZVButton* AddButton() const { return m_pAdd; }
    ZVButton* CancelButton() const { return m_pCancel; }

signals:
    void addItem(PictureInPictureStyle style);

public slots:
    void select(ZVPictureWidget* pictureWidget);
    void addItem_t();

private:
    QWidget* BuildTemplateList();

    PictureInPictureStyle m_selected = 0;
    ZVSimpleTitlebar* m_pTitlebar;
    QList<ZVPictureWidget*> m_templates;
    ZVButton* m_pAdd = nullptr;
    ZVButton* m_pCancel = nullptr;
};
