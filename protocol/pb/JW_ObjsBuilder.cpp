/*
 * Allocates message blocks without throwing, and turns a block whose buffer could not be had into
 * a null result.
 */
#include "protocol/pb/JW_ObjsBuilder.h"

#include <ace/Message_Block.h>

#include <new>

ACE_Message_Block* JW_ObjsBuilder::createMsgBlock(size_t size)
{
    ACE_Message_Block* mb = new (std::nothrow) ACE_Message_Block(size);
    if (mb && mb->size() < size) {
        mb->release(); // the buffer could not be allocated
        return nullptr;
    }
    return mb;
}
