#pragma once
// FrameCodeTap: a next filter that reads the frame numbers the test clips code into their pictures
// (MediaFixtures), as a point of the graph hands them on: one per picture that is not black, oldest
// first. Pictures arrive on the delivering filter's thread.
#include "framework/ZvFilter.h"
#include "tests/e2e/PictureColour.h"
#include "tests/support/MediaFixtures.h"

#include <QImage>

#include <mutex>
#include <vector>

namespace zve2e {

class FrameCodeTap : public ZvFilter
{
public:
    int InputData(ZvFrameHolder& frame) override
    {
        if (!frame || frame->m_iMediaType != ZV_MEDIA_VIDEO || !frame->m_pData || frame->m_iWidth < 16)
            return 0;
        if (Shows(MiddleColour(*frame)) == 'K')
            return 0;
        const bool yuv = frame->m_iPixelFormat == ZV_PIXFMT_YUV420P;
        const QImage picture(frame->m_pData, frame->m_iWidth, frame->m_iHeight,
                             yuv ? frame->m_iWidth : frame->m_iWidth * 4,
                             yuv ? QImage::Format_Grayscale8 : QImage::Format_RGB32);
        const int code = zvtest::MediaFixtures::ReadFrameCode(picture);
        std::lock_guard<std::mutex> lock(m_mutex);
        m_codes.push_back(code);
        return 0;
    }
    void Clear()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_codes.clear();
    }
    std::vector<int> Codes()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_codes;
    }

private:
    std::mutex m_mutex;
    std::vector<int> m_codes;
};

} // namespace zve2e
