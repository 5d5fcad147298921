/*
 * Shows a text layer on the canvas and lets the operator edit it in place. A double click fills a
 * plain text editor from the layer, shows it and hides this window; the next OnChoose stores the
 * text, hides the editor and shows the window again. m_editing ties the two together: while it is
 * set, UpdateVisible keeps the window hidden. Showing the window renders it anew, so the text has
 * to be stored first.
 */
#include "ui/cg/ZVCGWordWindow.h"

#include "cg/ZVCGWord.h"

#include <QMouseEvent>
#include <QPalette>
#include <QTextEdit>

ZVCGWordWindow::ZVCGWordWindow(QWidget* parent, ZVCGWord* layer)
    : ZVCGItemWindow(parent, layer)
    , m_word(layer)
{
    resize(layer->GetSize().toSize());
    // A child of the canvas and not of this window, since it must stay visible while this window
    // is hidden.
    m_editor = new QTextEdit(parent);
    m_editor->setLineWrapMode(QTextEdit::NoWrap);
    m_editor->setAttribute(Qt::WA_TranslucentBackground);
    m_editor->setAcceptRichText(false);
    m_editor->hide();
    UpdateImage();
}

ZVCGWordWindow::~ZVCGWordWindow()
{
    // The canvas may have destroyed the editor already; the QPointer is then null and the delete
    // does nothing.
    delete m_editor;
}

void ZVCGWordWindow::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton || !m_editor)
        return;
    m_editing = true;
    m_editor->clear();
    const QColor colour = m_word->GetColor();
    m_editor->setFont(m_word->GetFont());
    m_editor->setTextColor(colour);
    QPalette palette = m_editor->palette();
    // Set for all three groups so that the text keeps the layer's colour when the editor loses
    // focus.
    for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
        palette.setColor(group, QPalette::Text, colour);
    m_editor->setPalette(palette);
    m_editor->setPlainText(m_word->GetText());
    m_editor->move(pos());
    // Leaves room for typing: a layer of 300 by 60 gets an editor of 400 by 160.
    m_editor->resize(int(m_word->GetWidth() + 100), int(m_word->GetHeight() + 100));
    m_editor->show();
    m_editor->raise();
    hide();
}

void ZVCGWordWindow::CommitEdit(const QString& text)
{
    m_word->SetText(text);
}

void ZVCGWordWindow::OnChoose(bool chosen)
{
    // Either value of chosen ends the edit. The flag is cleared first so that the window may be
    // visible again.
    if (m_editing) {
        m_editing = false;
        if (m_editor) {
            CommitEdit(m_editor->toPlainText());
            m_editor->hide();
            m_editor->clear();
        }
        show();
    }
    ZVCGItemWindow::OnChoose(chosen);
}

void ZVCGWordWindow::UpdateVisible()
{
    setVisible(m_layer && m_layer->IsShown() && !m_editing);
}

void ZVCGWordWindow::showEvent(QShowEvent* event)
{
    UpdateImage();
    ZVCGItemWindow::showEvent(event);
}

// Has no early return, so one call brings all the caches up to date. Stopping at a changed colour
// would leave a changed font to cause a second render.
bool ZVCGWordWindow::UpdateGeometry()
{
    bool changed = false;
    const QColor color = m_word->GetColor();
    if (color != m_cachedColor) {
        m_cachedColor = color;
        changed = true;
    }
    const QFont font = m_word->GetFont();
    if (font != m_cachedFont) {
        m_cachedFont = font;
        changed = true;
    }
    const int alignment = m_word->GetAlignment();
    if (alignment != m_cachedAlignment) {
        m_cachedAlignment = alignment;
        changed = true;
    }
    const bool direction = m_word->GetDirection();
    if (direction != m_cachedDirection) {
        m_cachedDirection = direction;
        changed = true;
    }
    if (m_word->GetTextIfChanged(m_cachedText))
        changed = true;
    // Called on its own rather than behind "changed ||", which would skip the base comparison
    // after an earlier change.
    if (ZVCGItemWindow::UpdateGeometry())
        changed = true;
    return changed;
}
