/*
 * Serialises numbers, raw bytes and AMF0 values into a caller's buffer, with Reserve deciding
 * whether each value fits. The compound Puts reserve their full size first and then call the
 * simpler ones, whose own checks pass because nothing was written in between. Reserve itself does
 * not move the cursor.
 */
#include "output/ZvFlvBodyWriter.h"

#include <cstring>

// A null buffer gets capacity 0, so the first value of any size overflows instead of being written
// through the pointer.
ZvFlvBodyWriter::ZvFlvBodyWriter(uint8_t* buffer, size_t capacity)
    : m_buffer(buffer), m_capacity(buffer ? capacity : 0)
{
}

bool ZvFlvBodyWriter::Reserve(size_t count)
{
    // The overflow mark is sticky: a later, smaller value is refused too, so the body never has a
    // gap. Subtracting cannot wrap, as m_length stays within m_capacity.
    if (m_overflowed || count > m_capacity - m_length) {
        m_overflowed = true;
        return false;
    }
    return true;
}

ZvFlvBodyWriter& ZvFlvBodyWriter::PutByte(uint8_t value)
{
    if (Reserve(1))
        m_buffer[m_length++] = value;
    return *this;
}

ZvFlvBodyWriter& ZvFlvBodyWriter::PutBE16(uint16_t value)
{
    if (Reserve(2)) {
        m_buffer[m_length++] = uint8_t(value >> 8);
        m_buffer[m_length++] = uint8_t(value);
    }
    return *this;
}

ZvFlvBodyWriter& ZvFlvBodyWriter::PutBE24(uint32_t value)
{
    if (Reserve(3)) {
        // The top byte is ignored: 0x01020304 is stored as 02 03 04.
        m_buffer[m_length++] = uint8_t(value >> 16);
        m_buffer[m_length++] = uint8_t(value >> 8);
        m_buffer[m_length++] = uint8_t(value);
    }
    return *this;
}

ZvFlvBodyWriter& ZvFlvBodyWriter::PutBE32(uint32_t value)
{
    if (Reserve(4)) {
        for (int shift = 24; shift >= 0; shift -= 8)
            m_buffer[m_length++] = uint8_t(value >> shift);
    }
    return *this;
}

ZvFlvBodyWriter& ZvFlvBodyWriter::PutBE64(uint64_t value)
{
    if (Reserve(8)) {
        for (int shift = 56; shift >= 0; shift -= 8)
            m_buffer[m_length++] = uint8_t(value >> shift);
    }
    return *this;
}

ZvFlvBodyWriter& ZvFlvBodyWriter::PutBytes(const uint8_t* data, size_t length)
{
    // An empty block is skipped before Reserve, so it never changes the state.
    if (length > 0 && Reserve(length)) {
        memcpy(m_buffer + m_length, data, length);
        m_length += length;
    }
    return *this;
}

ZvFlvBodyWriter& ZvFlvBodyWriter::PutAmfString(const std::string& text)
{
    if (text.size() > 0xFFFF) {
        m_overflowed = true;
        return *this;
    }
    if (Reserve(2 + text.size())) {
        PutBE16(uint16_t(text.size()));
        PutBytes(reinterpret_cast<const uint8_t*>(text.data()), text.size());
    }
    return *this;
}

ZvFlvBodyWriter& ZvFlvBodyWriter::PutAmfDouble(double value)
{
    if (Reserve(9)) {
        uint64_t bits = 0;
        static_assert(sizeof bits == sizeof value, "IEEE double expected");
        // Copies the bit pattern, not the numeric value: 25.0 becomes 0x4039000000000000, stored
        // as 00 40 39 and six zero bytes.
        memcpy(&bits, &value, sizeof bits);
        PutByte(0x00);
        PutBE64(bits);
    }
    return *this;
}

ZvFlvBodyWriter& ZvFlvBodyWriter::PutAmfStringValue(const std::string& text)
{
    // Marker, length and text are reserved together: "live" needs 7 bytes, 02 00 04 and the four
    // letters.
    if (Reserve(1 + 2 + text.size())) {
        PutByte(0x02);
        PutAmfString(text);
    }
    return *this;
}
