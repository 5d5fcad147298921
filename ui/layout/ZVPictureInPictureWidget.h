#pragma once
// ZVPictureInPictureWidget: the strip of layout thumbnails inside the picture-in-picture panel,
// one per layout of the switcher state and in the same order (thumbnail i stands for layout i),
// flowed left to right. At most one thumbnail is checked; the panel finds the current layout by
// the checked index. The published mark lives in the thumbnails.
//
// The set-up button of the checked thumbnail opens the settings window for its layout: the
// set-up preview (bus 11) is pointed at the layout (NotifyPIPValueChange(2)) and shown 530 px
// below the window's top edge; every change the window sends is stored here (SlotValueChange),
// and SetupClosed tells which layout the window edited once it has closed.
//
// GUI thread only.
#include "ui/layout/ZVPictureWidget.h"

#include <QFrame>
#include <QPoint>
#include <QSize>
#include <QString>

class FlowLayout;

class ZVPictureInPictureWidget : public QFrame
{
    Q_OBJECT

public:
    explicit ZVPictureInPictureWidget(QWidget* parent = nullptr);
    ~ZVPictureInPictureWidget() override;

    // Appends the thumbnail of `style` (nothing for a value outside 1..8). Then, whatever the
    // style, checks thumbnail 0 and reports it through select_s when none is checked. Returns the
    // number of thumbnails.
    int CreateModelThumbnail(PictureInPictureStyle style);

    int Count() const;
    ZVPictureWidget* Thumbnail(int index) const;
    int CheckedIndex() const;
    PictureInPictureStyle CheckedStyle() const;
    bool HasChecked() const;
    bool IsReleatedAt(int index) const;
    // Marks the checked thumbnail as published unless it already was; every other mark is cleared.
    // Returns the index marked now, or -1.
    int MarkPublished();
    void ClearReleated();
    void SelectFirst();
    // The full-frame cells of styles 1 to 5 read "PGM".
    void LabelProgrammePictures();
    void SetPictureTextAt(int index, int role, const QString& text);
    void SetTextOnChecked(int role, const QString& text);
    // Removes the checked thumbnail; its former index, or -1.
    int RemoveChecked();
    // Removes every thumbnail, last first; passing the published layout's index takes it off.
    void RemoveAllThumbnails();

    // Where the settings window and its preview open on a screen of `screen` size.
    static QPoint SetupWindowPlace(QSize screen);
    static QPoint SetupPreviewPlace(QSize screen);

signals:
    void select_s(PictureInPictureStyle style);
    // The settings window of layout `index` has closed.
    void SetupClosed(int index);

public slots:
    void select(ZVPictureWidget* pictureWidget);
    // Opens the settings window for the thumbnail whose set-up button was clicked.
    void removeWidget(ZVPictureWidget* pictureWidget);
    void SlotValueChange(int, QString role, double x, double y, double xsize, double ysize, double x1, double y1,
                         double x2, double y2);

private:
    void TakeThumbnail(int index);
    int IndexOf(const ZVPictureWidget* pictureWidget) const;

    FlowLayout* m_pFlow;
};
