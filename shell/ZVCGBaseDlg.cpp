/*
 * Creates a frameless dialog and maps its type number to the switches of the helper that moves and
 * resizes it.
 */
#include "shell/ZVCGBaseDlg.h"

#include "shell/ZVFramelessHelper.h"

ZVCGBaseDlg::ZVCGBaseDlg(QWidget* parent, int type) : QDialog(parent), m_nDlgType(type)
{
    setWindowFlags(Qt::FramelessWindowHint);
    m_pHelper = new ZVFramelessHelper(this);
    m_pHelper->AttachTo(this);
}

ZVCGBaseDlg::~ZVCGBaseDlg()
{
    delete m_pHelper;
    m_pHelper = nullptr;
}

void ZVCGBaseDlg::SetDlgType(int type)
{
    m_nDlgType = type;
    if (type == 1) {
        m_pHelper->EnableDragMove(true);
        m_pHelper->EnableMoveOutline(true);
    } else {
        // One flag drives all four switches, so going from 2 to 0 clears them all, while going
        // from 2 to 1 leaves edge resizing as it was.
        const bool on = (type == 2);
        m_pHelper->EnableDragMove(on);
        m_pHelper->EnableEdgeResize(on);
        m_pHelper->EnableMoveOutline(on);
        m_pHelper->EnableResizeOutline(on);
    }
}

void ZVCGBaseDlg::SetTitleBar(QWidget* titleBar)
{
    m_pTitleBar = titleBar;
    if (titleBar)
        m_pHelper->SetCaptionHeight(titleBar->height());
}
