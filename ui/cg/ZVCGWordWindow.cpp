#include "ui/cg/ZVCGWordWindow.h"

#include "cg/ZVCGWord.h"

ZVCGWordWindow::ZVCGWordWindow(QWidget* parent, ZVCGWord* layer)
    : ZVCGItemWindow(parent, layer)
    , m_word(layer)
{
    resize(layer->GetSize().toSize());
    UpdateImage();
}

ZVCGWordWindow::~ZVCGWordWindow() = default;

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
    if (ZVCGItemWindow::UpdateGeometry())
        changed = true;
    return changed;
}
