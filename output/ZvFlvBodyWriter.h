#pragma once
// ZvFlvBodyWriter: writes the bodies of RTMP messages (FLV tag bodies, AMF0 data) into a buffer
// of fixed capacity. Every Put stores its value at the cursor and moves the cursor past it; a
// value that does not fit is not written at all and marks the writer overflowed, so a body that
// outgrows its buffer is refused instead of written past the end.
//
//   uint8_t buf[1024];
//   ZvFlvBodyWriter w(buf, sizeof buf);
//   w.PutByte(0x17).PutBE24(0).PutAmfDouble(25.0);
//   if (w.Overflowed()) ... refuse ...; send(buf, w.Length());
//
// Numbers are big-endian, as RTMP and FLV store them. Not thread-safe; one body per writer.
#include <cstddef>
#include <cstdint>
#include <string>

class ZvFlvBodyWriter {
public:
    ZvFlvBodyWriter(uint8_t* buffer, size_t capacity);

    ZvFlvBodyWriter& PutByte(uint8_t value);
    ZvFlvBodyWriter& PutBE16(uint16_t value);
    ZvFlvBodyWriter& PutBE24(uint32_t value);
    ZvFlvBodyWriter& PutBE32(uint32_t value);
    ZvFlvBodyWriter& PutBE64(uint64_t value);
    ZvFlvBodyWriter& PutBytes(const uint8_t* data, size_t length);
    // AMF0 text without a type marker: 2-byte length and the bytes (property names; after
    // PutByte(2) a string value). Text longer than 65535 bytes overflows.
    ZvFlvBodyWriter& PutAmfString(const std::string& text);
    // AMF0 number: marker 0x00 and the IEEE double in 8 bytes.
    ZvFlvBodyWriter& PutAmfDouble(double value);
    // AMF0 string value: marker 0x02 and PutAmfString.
    ZvFlvBodyWriter& PutAmfStringValue(const std::string& text);

    size_t Length() const { return m_length; }
    bool Overflowed() const { return m_overflowed; }

private:
    bool Reserve(size_t count);

    uint8_t* m_buffer;
    size_t m_capacity;
    size_t m_length = 0;
    bool m_overflowed = false;
};
