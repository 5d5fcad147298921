#pragma once
// Makes the ACE message blocks the private stream's messages are built and received in.
// Any thread.
#include <cstddef>

class ACE_Message_Block;

class JW_ObjsBuilder {
public:
    // A new, empty block of `size` bytes (the caller releases it with release()), or null.
    static ACE_Message_Block* createMsgBlock(size_t size);
};
