#pragma once
// ZVCGWordWindow: the item window of a text layer. Besides the base comparison
// (size, transparency, angle) it re-renders when the layer's colour, font,
// alignment, direction or text changed since it last looked.
//
// A left double click edits the text in place: an editor on the canvas covers
// the window until the next selection change (OnChoose) stores the typed text.
//
// Threads: as ZVCGItemWindow; the caches are touched only inside UpdateImage,
// under the window's mutex.
#include "ui/cg/ZVCGItemWindow.h"

#include <QColor>
#include <QFont>
#include <QPointer>
#include <QTextEdit>
#include <QString>

class QTextEdit;
class ZVCGWord;

class ZVCGWordWindow : public ZVCGItemWindow {
    Q_OBJECT
public:
    ZVCGWordWindow(QWidget* parent, ZVCGWord* layer);
    ~ZVCGWordWindow() override;

    bool UpdateGeometry() override;
    // Ends an edit in progress (storing its text), then the base selection.
    void OnChoose(bool chosen) override;
    // Shown while the layer is shown and no edit is in progress.
    void UpdateVisible() override;
    bool IsEditing() const { return m_editing; }
    QTextEdit* GetEditor() const { return m_editor.data(); }

protected:
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void showEvent(QShowEvent* event) override;
    // Stores the edited text in the layer (the ticker stores its display text).
    virtual void CommitEdit(const QString& text);

    QPointer<QTextEdit> m_editor; // a child of the canvas
    bool m_editing = false;
    ZVCGWord* m_word;
    QColor m_cachedColor;
    QFont m_cachedFont;
    int m_cachedAlignment = 0;
    bool m_cachedDirection = false;
    QString m_cachedText;
};
