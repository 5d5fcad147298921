#include "cg/ZVCGJsonOperation.h"

#include "cg/CGPageObject.h"
#include "cg/ZVCG.h"

namespace {

// Pages resolved in this process; touched only on the CG thread.
int g_pageCounter = 0;

} // namespace

ZVCGJsonOperation::ZVCGJsonOperation(const QByteArray& page)
    : m_page(page)
{
}

void ZVCGJsonOperation::Resolve()
{
    ++g_pageCounter;
    emit signalResolveCGReady(CGPageFromBytes(m_page, g_pageCounter));
}
