// What the PCM source filter and its capture pin answer through their interfaces.
#include "tests/pcmsource/PcmModuleFixture.h"

#include "platform/dshow/CMediaType.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

class PcmSourceInterfacesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        filter = module.CreateFilter();
        ASSERT_TRUE(filter);
        ASSERT_EQ(filter->FindPin(L"Capture Pin", pin.Put()), S_OK);
        ASSERT_EQ(pin->QueryInterface(IID_IAMStreamConfig, config.PutVoid()), S_OK);
        ASSERT_EQ(pin->QueryInterface(IID_IKsPropertySet, props.PutVoid()), S_OK);
    }
    PcmModule module;
    ZvComPtr<IBaseFilter> filter;
    ZvComPtr<IPin> pin;
    ZvComPtr<IAMStreamConfig> config;
    ZvComPtr<IKsPropertySet> props;
};

void ExpectFixedPcmType(const AM_MEDIA_TYPE& t)
{
    EXPECT_TRUE(t.majortype == MEDIATYPE_Audio);
    EXPECT_TRUE(t.subtype == MEDIASUBTYPE_PCM);
    EXPECT_TRUE(t.formattype == FORMAT_WaveFormatEx);
    EXPECT_TRUE(t.bFixedSizeSamples);
    EXPECT_FALSE(t.bTemporalCompression);
    EXPECT_EQ(t.lSampleSize, 4u);
    ASSERT_EQ(t.cbFormat, 18u);
    WAVEFORMATEX w;
    std::memcpy(&w, t.pbFormat, sizeof w);
    EXPECT_EQ(w.wFormatTag, 1);
    EXPECT_EQ(w.nChannels, 2);
    EXPECT_EQ(w.nSamplesPerSec, 48000u);
    EXPECT_EQ(w.nAvgBytesPerSec, 192000u);
    EXPECT_EQ(w.nBlockAlign, 4);
    EXPECT_EQ(w.wBitsPerSample, 16);
    EXPECT_EQ(w.cbSize, 0);
}

TEST_F(PcmSourceInterfacesTest, FilterHandsOutThePinsInterfacesButNotBufferNegotiation)
{
    struct Case {
        const char* name;
        IID iid;
        HRESULT onFilter;
        HRESULT onPin;
    };
    const Case cases[] = {
        {"IPcmPusher", IID_IPcmPusher, S_OK, S_OK},
        {"IAMStreamConfig", IID_IAMStreamConfig, S_OK, S_OK},
        {"IKsPropertySet", IID_IKsPropertySet, S_OK, S_OK},
        {"IAMBufferNegotiation", IID_IAMBufferNegotiation, E_NOINTERFACE, S_OK},
        {"IBaseFilter", IID_IBaseFilter, S_OK, E_NOINTERFACE},
        {"IAMovieSetup", IID_IAMovieSetup, S_OK, E_NOINTERFACE},
        {"IPin", IID_IPin, E_NOINTERFACE, S_OK},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ZvComPtr<IUnknown> a, b;
        EXPECT_EQ(filter->QueryInterface(c.iid, a.PutVoid()), c.onFilter);
        EXPECT_EQ(pin->QueryInterface(c.iid, b.PutVoid()), c.onPin);
        if (c.onFilter == S_OK && c.onPin == S_OK) EXPECT_EQ(a.Get(), b.Get()) << "the pin's own interface";
    }
}

TEST_F(PcmSourceInterfacesTest, OffersOneFixedFormat)
{
    AM_MEDIA_TYPE* current = nullptr;
    ASSERT_EQ(config->GetFormat(&current), S_OK);
    ExpectFixedPcmType(*current);

    int count = 0, size = 0;
    EXPECT_EQ(config->GetNumberOfCapabilities(&count, &size), S_OK);
    EXPECT_EQ(count, 1);
    EXPECT_EQ(size, 52);

    AM_MEDIA_TYPE* capsType = nullptr;
    BYTE raw[52];
    std::memset(raw, 0xAB, sizeof raw);
    ASSERT_EQ(config->GetStreamCaps(0, &capsType, raw), S_OK);
    ExpectFixedPcmType(*capsType);
    DeleteMediaType(capsType);
    AUDIO_STREAM_CONFIG_CAPS caps;
    std::memcpy(&caps, raw, sizeof caps);
    EXPECT_TRUE(caps.guid == MEDIATYPE_Audio);
    EXPECT_EQ(caps.MinimumChannels, 2u);
    EXPECT_EQ(caps.MaximumChannels, 2u);
    EXPECT_EQ(caps.ChannelsGranularity, 1u);
    EXPECT_EQ(caps.MinimumBitsPerSample, 16u);
    EXPECT_EQ(caps.MaximumBitsPerSample, 16u);
    EXPECT_EQ(caps.BitsPerSampleGranularity, 16u);
    EXPECT_EQ(caps.MinimumSampleFrequency, 48000u);
    EXPECT_EQ(caps.MaximumSampleFrequency, 48000u);
    EXPECT_EQ(caps.SampleFrequencyGranularity, 11025u);

    EXPECT_EQ(config->GetStreamCaps(1, &capsType, raw), S_FALSE);
    EXPECT_EQ(config->GetStreamCaps(-1, &capsType, raw), E_INVALIDARG);
    EXPECT_EQ(config->GetStreamCaps(0, &capsType, nullptr), E_POINTER);

    // The pin enumerates exactly its one type.
    ZvComPtr<IEnumMediaTypes> types;
    ASSERT_EQ(pin->EnumMediaTypes(types.Put()), S_OK);
    AM_MEDIA_TYPE* t[2] = {nullptr, nullptr};
    ULONG fetched = 0;
    EXPECT_EQ(types->Next(2, t, &fetched), S_FALSE);
    ASSERT_EQ(fetched, 1u);
    ExpectFixedPcmType(*t[0]);
    DeleteMediaType(t[0]);

    // SetFormat: only the same type is accepted; any differing field is refused.
    EXPECT_EQ(config->SetFormat(nullptr), S_OK);
    EXPECT_EQ(config->SetFormat(current), S_OK);
    struct Change {
        const char* name;
        void (*apply)(CMediaType&);
    };
    const Change changes[] = {
        {"major type", [](CMediaType& m) { m.majortype = GUID_NULL; }},
        {"subtype", [](CMediaType& m) { m.subtype = MEDIASUBTYPE_NULL; }},
        {"format type", [](CMediaType& m) { m.formattype = GUID_NULL; }},
        {"format length", [](CMediaType& m) { m.cbFormat = 16; }},
        {"sample rate", [](CMediaType& m) { reinterpret_cast<WAVEFORMATEX*>(m.pbFormat)->nSamplesPerSec = 44100; }},
    };
    for (const Change& c : changes) {
        SCOPED_TRACE(c.name);
        CMediaType changed(*current);
        c.apply(changed);
        EXPECT_EQ(config->SetFormat(&changed), E_FAIL);
        if (std::strcmp(c.name, "format length") == 0) changed.cbFormat = 18; // back, so it is freed whole
        AM_MEDIA_TYPE* after = nullptr;
        ASSERT_EQ(config->GetFormat(&after), S_OK);
        ExpectFixedPcmType(*after);
        DeleteMediaType(after);
    }
    DeleteMediaType(current);
}

TEST_F(PcmSourceInterfacesTest, ReportsTheCapturePinCategory)
{
    GUID category{};
    DWORD returned = 0;
    EXPECT_EQ(props->Get(AMPROPSETID_Pin, AMPROPERTY_PIN_CATEGORY, nullptr, 0, &category, 16, &returned), S_OK);
    EXPECT_TRUE(category == PIN_CATEGORY_CAPTURE);
    EXPECT_EQ(returned, 16u);

    BYTE small[15];
    EXPECT_EQ(props->Get(AMPROPSETID_Pin, AMPROPERTY_PIN_CATEGORY, nullptr, 0, small, 15, &returned), E_UNEXPECTED);
    returned = 0;
    EXPECT_EQ(props->Get(AMPROPSETID_Pin, AMPROPERTY_PIN_CATEGORY, nullptr, 0, nullptr, 0, &returned), S_OK);
    EXPECT_EQ(returned, 16u);
    EXPECT_EQ(props->Get(AMPROPSETID_Pin, AMPROPERTY_PIN_CATEGORY, nullptr, 0, nullptr, 0, nullptr), E_POINTER);
    EXPECT_EQ(props->Get(MEDIATYPE_Audio, AMPROPERTY_PIN_CATEGORY, nullptr, 0, &category, 16, &returned),
              E_PROP_SET_UNSUPPORTED);
    EXPECT_EQ(props->Get(AMPROPSETID_Pin, 1, nullptr, 0, &category, 16, &returned), E_PROP_ID_UNSUPPORTED);
    EXPECT_EQ(props->Set(AMPROPSETID_Pin, AMPROPERTY_PIN_CATEGORY, nullptr, 0, &category, 16), E_NOTIMPL);
    DWORD support = 0;
    EXPECT_EQ(props->QuerySupported(AMPROPSETID_Pin, AMPROPERTY_PIN_CATEGORY, &support), S_OK);
    EXPECT_EQ(support, KSPROPERTY_SUPPORT_GET);
    EXPECT_EQ(props->QuerySupported(AMPROPSETID_Pin, 5, &support), E_PROP_ID_UNSUPPORTED);

    ZvComPtr<IAMBufferNegotiation> negotiation;
    ASSERT_EQ(pin->QueryInterface(IID_IAMBufferNegotiation, negotiation.PutVoid()), S_OK);
    const ALLOCATOR_PROPERTIES suggestion{-1, 4096, -1, -1};
    EXPECT_EQ(negotiation->SuggestAllocatorProperties(&suggestion), S_OK);

    PIN_INFO info{};
    ASSERT_EQ(pin->QueryPinInfo(&info), S_OK);
    EXPECT_EQ(std::wstring(info.achName), L"Capture Pin");
    EXPECT_EQ(info.dir, PINDIR_OUTPUT);
    info.pFilter->Release();
}

} // namespace
