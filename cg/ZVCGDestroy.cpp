/*
 * Deletes the page handed to its slot, which needs the complete ZVCG type.
 */
#include "cg/ZVCGDestroy.h"

#include "cg/ZVCG.h"

void ZVCGDestroy::slotDestroy(ZVCG* pCG)
{
    delete pCG;
}
