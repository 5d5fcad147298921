#pragma once
// ZVCGWord: the text layer (kind 2), and the base of the clock, timer and data
// ticker layers. It keeps a text with its font, colour, alignment and direction
// and draws it into the layer's picture: a transparent 32-bit ARGB image just
// large enough for the text, every covered pixel in exactly the layer's colour
// (its alpha carries the glyph coverage).
//
// Direction true draws the lines as they are; false draws the text vertically:
// the first line becomes the leftmost column, read from top to bottom.
//
// AdvancedSet keys: colour ("#rrggbb"), zt (family), jc (bold), xt (italic),
// changeworld (underline), bondsize (points), alignment (Qt flags), Word (text),
// direction. Reading them does not redraw; the next UpdateImage does.
//
// A new text layer shows a two-line sample text and stands in the middle of the
// CG picture (ZVCGGlobalSetting width and height).
//
// Threads: every getter takes the item lock for reading, every setter for
// writing; UpdateImage holds it for writing for the whole drawing, so a reader
// never sees a half-drawn picture or a size that does not match it. Derived
// kinds replace the text directly while they hold the write lock.
#include "cg/ZVCGSubItem.h"

#include <QColor>
#include <QFont>
#include <QString>

class ZVCGWord : public ZVCGSubItem {
    Q_OBJECT
public:
    explicit ZVCGWord(int layerIndex, QObject* parent = nullptr);
    ~ZVCGWord() override;

    QJsonObject ToAdvancedJson() override;
    void FromAdvancedJson(const QJsonObject& json) override;
    void SetPlaying(bool playing) override;

    int GetAlignment();
    void SetAlignment(int alignment);
    QColor GetColor();
    void SetColor(const QColor& color);
    QFont GetFont();
    void SetFontFamily(const QString& family); // marks
    void SetFontSize(int points);              // marks; an equal size does nothing
    void SetBold(bool bold);
    void SetItalic(bool italic);
    void SetUnderline(bool underline);
    QString GetText();
    void SetText(const QString& text);
    bool GetDirection();
    // False also centres the text (alignment 132).
    void SetDirection(bool direction);
    // When the text differs from `cache`, copies it there and returns true.
    bool GetTextIfChanged(QString& cache);
    // The text as last drawn (after the vertical transform).
    QString GetShownText();

    // The vertical form of a text: column i is made of the i-th character of
    // every line (shorter lines padded with spaces), one output line per column.
    static QString VerticalText(const QString& text);
    // Right margin kept free of text in a picture `pictureWidth` wide whose
    // first character's width share is `w8`.
    static int RightMargin(int pictureWidth, int w8);

public slots:
    void UpdateImage() override;

protected:
    // Draws the picture; the caller holds the write lock.
    void DrawLocked();

    QFont m_font;
    int m_alignment = Qt::AlignHCenter | Qt::AlignVCenter;
    QColor m_color = QColor(255, 255, 255, 255);
    bool m_direction = true;
    QString m_text;
    QString m_shownText;
};
