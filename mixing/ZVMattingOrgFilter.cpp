/*
 * Hands each non-null frame straight to the next filters, on the caller's thread.
 */
#include "mixing/ZVMattingOrgFilter.h"

ZVMattingOrgFilter::ZVMattingOrgFilter() : ZvFilter(false) {}

ZVMattingOrgFilter::~ZVMattingOrgFilter() = default;

int ZVMattingOrgFilter::InputData(ZvFrameHolder& frame)
{
    if (frame)
        DeliverToNext(frame);
    return 0;
}
