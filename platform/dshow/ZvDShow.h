/*
 * Declares the contract between filters, pins, allocators and the graph as plain structs,
 * constants and pure virtual interfaces. Data flows from an output pin to the connected input
 * pin's IMemInputPin::Receive, in samples drawn from the IMemAllocator both pins agreed on;
 * control comes from IMediaControl on the graph to IMediaFilter on each filter. Pins must be
 * connected, with type and allocator settled, before samples can flow. Method order defines each
 * interface's table layout, so inserting or reordering methods breaks code built against the old
 * order.
 */
#pragma once
// The media-streaming interfaces of the COM-like layer: filters with pins that connect, agree on
// a media type and an allocator, and pass media samples downstream; the graph that holds them;
// the records that describe a filter for registration. Only what the layer's filters and the
// program's audio graph use is declared. Times are REFERENCE_TIME, 100-nanosecond units.
// Names are wide strings (wchar_t).
//
// Threads: interfaces say nothing about threads themselves; each implementation says which
// thread calls what.
#include "platform/com/ZvCom.h"

#include <cstdint>

using REFERENCE_TIME = int64_t;
using WORD = uint16_t;
using UINT = uint32_t;
// The largest REFERENCE_TIME. One second is 10,000,000 units, so adding anything to this value
// overflows.
inline constexpr LONGLONG MAXLONGLONG = INT64_MAX;
inline constexpr DWORD INFINITE = 0xFFFFFFFFu;

// The fixed 32-bit underlying type keeps the enum at four bytes wherever it is stored or passed by
// pointer.
enum FILTER_STATE : int32_t { State_Stopped = 0, State_Paused = 1, State_Running = 2 };
enum PIN_DIRECTION : int32_t { PINDIR_INPUT = 0, PINDIR_OUTPUT = 1 };

// Result codes of the streaming interfaces.
inline constexpr HRESULT VFW_S_NO_MORE_ITEMS = 0x00040103;
// VFW_S_ codes have the top bit clear, so SUCCEEDED accepts them and callers must compare by
// value. CSourceStream::GetMediaType, for example, returns VFW_S_NO_MORE_ITEMS for position 1,
// which FAILED does not catch.
inline constexpr HRESULT VFW_S_CANT_CUE = 0x00040268;
// Failure codes have the top bit set, which is beyond the positive range of a signed 32-bit value;
// hence the unsigned literals passed through ZvHr.
inline constexpr HRESULT VFW_E_INVALIDMEDIATYPE = ZvHr(0x80040200u);
inline constexpr HRESULT VFW_E_ALREADY_CONNECTED = ZvHr(0x80040204u);
inline constexpr HRESULT VFW_E_NO_ACCEPTABLE_TYPES = ZvHr(0x80040207u);
inline constexpr HRESULT VFW_E_NOT_CONNECTED = ZvHr(0x80040209u);
inline constexpr HRESULT VFW_E_INVALID_DIRECTION = ZvHr(0x80040208u);
inline constexpr HRESULT VFW_E_NO_ALLOCATOR = ZvHr(0x8004020Au);
inline constexpr HRESULT VFW_E_NOT_COMMITTED = ZvHr(0x80040211u);
inline constexpr HRESULT VFW_E_SIZENOTSET = ZvHr(0x80040212u);
inline constexpr HRESULT VFW_E_NOT_FOUND = ZvHr(0x80040216u);
inline constexpr HRESULT VFW_E_CANNOT_CONNECT = ZvHr(0x80040217u);
inline constexpr HRESULT VFW_E_NOT_STOPPED = ZvHr(0x80040224u);
inline constexpr HRESULT VFW_E_WRONG_STATE = ZvHr(0x80040227u);
inline constexpr HRESULT VFW_E_TYPE_NOT_ACCEPTED = ZvHr(0x8004022Au);
inline constexpr HRESULT VFW_E_NOT_IN_GRAPH = ZvHr(0x8004025Fu);
inline constexpr HRESULT E_PROP_ID_UNSUPPORTED = ZvHr(0x80070490u);
inline constexpr HRESULT E_PROP_SET_UNSUPPORTED = ZvHr(0x80070492u);

inline constexpr WORD WAVE_FORMAT_PCM = 1;
inline constexpr DWORD KSPROPERTY_SUPPORT_GET = 1;
inline constexpr DWORD AMPROPERTY_PIN_CATEGORY = 0;
// Filters registered with this merit or less are skipped when a graph picks filters by itself;
// they must be added explicitly.
inline constexpr DWORD MERIT_DO_NOT_USE = 0x00200000;

// Media and format identifiers.
inline constexpr GUID MEDIATYPE_Audio{0x73647561, 0x0000, 0x0010, {0x80, 0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71}};
// The first field equals WAVE_FORMAT_PCM (1), and the remaining fields are the same tail as in
// MEDIATYPE_Audio. Other wave format tags map to subtypes by the same pattern.
inline constexpr GUID MEDIASUBTYPE_PCM{0x00000001, 0x0000, 0x0010, {0x80, 0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71}};
inline constexpr GUID MEDIASUBTYPE_NULL = GUID_NULL;
inline constexpr GUID FORMAT_WaveFormatEx{0x05589F81, 0xC356, 0x11CE, {0xBF, 0x01, 0x00, 0xAA, 0x00, 0x55, 0x59, 0x5A}};
// The value a capture pin reports when its IKsPropertySet is asked for AMPROPSETID_Pin with
// AMPROPERTY_PIN_CATEGORY.
inline constexpr GUID PIN_CATEGORY_CAPTURE{0xFB6C4281, 0x0353, 0x11D1, {0x90, 0x5F, 0x00, 0x00, 0xC0, 0xCC, 0x16, 0xBA}};
inline constexpr GUID AMPROPSETID_Pin{0x9B00F101, 0x1567, 0x11D1, {0xB3, 0xF1, 0x00, 0xAA, 0x00, 0x37, 0x61, 0xC5}};
// Device categories.
inline constexpr GUID CLSID_AudioInputDeviceCategory{0x33D9A762, 0x90C8, 0x11D0, {0xBD, 0x43, 0x00, 0xA0, 0xC9, 0x11, 0xCE, 0x86}};
// The category the filter mapper falls back to when the caller passes a null category.
inline constexpr GUID CLSID_LegacyAmFilterCategory{0x083863F1, 0x70DE, 0x11D0, {0xBD, 0x40, 0x00, 0xA0, 0xC9, 0x11, 0xCE, 0x86}};
inline constexpr GUID CLSID_AudioRendererCategory{0xE0F158E1, 0xCB04, 0x11D0, {0xBD, 0x4E, 0x00, 0xA0, 0xC9, 0x11, 0xCE, 0x86}};
// Classes of the layer.
inline constexpr CLSID CLSID_FilterGraph{0xE436EBB3, 0x524F, 0x11CE, {0x9F, 0x53, 0x00, 0x20, 0xAF, 0x0B, 0xA7, 0x70}};
inline constexpr CLSID CLSID_CaptureGraphBuilder2{0xBF87B6E1, 0x8C27, 0x11D0, {0xB3, 0xF0, 0x00, 0xAA, 0x00, 0x37, 0x61, 0xC5}};
inline constexpr CLSID CLSID_FilterMapper2{0xCDA42200, 0xBD88, 0x11D0, {0xBD, 0x4E, 0x00, 0xA0, 0xC9, 0x11, 0xCE, 0x86}};

// Interface identifiers.
inline constexpr IID IID_IMediaFilter{0x56A86899, 0x0AD4, 0x11CE, {0xB0, 0x3A, 0x00, 0x20, 0xAF, 0x0B, 0xA7, 0x70}};
// Many of these identifiers differ only in the first field, here 0x56A86895 against 0x56A86899
// above, so compare whole GUIDs and take care when copying a line.
inline constexpr IID IID_IBaseFilter{0x56A86895, 0x0AD4, 0x11CE, {0xB0, 0x3A, 0x00, 0x20, 0xAF, 0x0B, 0xA7, 0x70}};
inline constexpr IID IID_IPin{0x56A86891, 0x0AD4, 0x11CE, {0xB0, 0x3A, 0x00, 0x20, 0xAF, 0x0B, 0xA7, 0x70}};
inline constexpr IID IID_IEnumPins{0x56A86892, 0x0AD4, 0x11CE, {0xB0, 0x3A, 0x00, 0x20, 0xAF, 0x0B, 0xA7, 0x70}};
inline constexpr IID IID_IEnumMediaTypes{0x89C31040, 0x846B, 0x11CE, {0x97, 0xD3, 0x00, 0xAA, 0x00, 0x55, 0x59, 0x5A}};
inline constexpr IID IID_IMediaSample{0x56A8689A, 0x0AD4, 0x11CE, {0xB0, 0x3A, 0x00, 0x20, 0xAF, 0x0B, 0xA7, 0x70}};
inline constexpr IID IID_IMemAllocator{0x56A8689C, 0x0AD4, 0x11CE, {0xB0, 0x3A, 0x00, 0x20, 0xAF, 0x0B, 0xA7, 0x70}};
inline constexpr IID IID_IMemInputPin{0x56A8689D, 0x0AD4, 0x11CE, {0xB0, 0x3A, 0x00, 0x20, 0xAF, 0x0B, 0xA7, 0x70}};
inline constexpr IID IID_IFilterGraph{0x56A8689F, 0x0AD4, 0x11CE, {0xB0, 0x3A, 0x00, 0x20, 0xAF, 0x0B, 0xA7, 0x70}};
inline constexpr IID IID_IFilterGraph2{0x36B73882, 0xC2C8, 0x11CF, {0x8B, 0x46, 0x00, 0x80, 0x5F, 0x6C, 0xEF, 0x60}};
inline constexpr IID IID_IMediaControl{0x56A868B1, 0x0AD4, 0x11CE, {0xB0, 0x3A, 0x00, 0x20, 0xAF, 0x0B, 0xA7, 0x70}};
inline constexpr IID IID_ICaptureGraphBuilder2{0x93E5A4E0, 0x2D50, 0x11D2, {0xAB, 0xFA, 0x00, 0xA0, 0xC9, 0xC6, 0xE3, 0x8D}};
inline constexpr IID IID_IAMStreamConfig{0xC6E13340, 0x30AC, 0x11D0, {0xA1, 0x8C, 0x00, 0xA0, 0xC9, 0x11, 0x89, 0x56}};
inline constexpr IID IID_IKsPropertySet{0x31EFAC30, 0x515C, 0x11D0, {0xA9, 0xAA, 0x00, 0xAA, 0x00, 0x61, 0xBE, 0x93}};
inline constexpr IID IID_IAMBufferNegotiation{0x56ED71A0, 0xAF5F, 0x11D0, {0xB3, 0xF0, 0x00, 0xAA, 0x00, 0x37, 0x61, 0xC5}};
inline constexpr IID IID_IAMovieSetup{0xA3D8CEC0, 0x7E5A, 0x11CF, {0xBB, 0xC5, 0x00, 0x80, 0x5F, 0x6C, 0xEF, 0x20}};
inline constexpr IID IID_IFilterMapper2{0xB79BB0B0, 0x33C1, 0x11D1, {0xAB, 0xE1, 0x00, 0xA0, 0xC9, 0x05, 0xF3, 0x75}};

// Describes the data on a connection. A plain struct copy shares pbFormat and pUnk with the
// source, so a real copy must allocate its own format block and add a reference, and whoever
// disposes of a type frees the block and releases pUnk before the struct itself.
struct AM_MEDIA_TYPE {
    GUID majortype;
    GUID subtype;
    BOOL bFixedSizeSamples;
    BOOL bTemporalCompression;
    // Meaningful only when bFixedSizeSamples is set. For PCM it is the size of one frame, such as
    // 4 bytes for 16-bit stereo.
    ULONG lSampleSize;
    // Says how to read pbFormat. Check both this and cbFormat before casting: FORMAT_WaveFormatEx
    // calls for at least the 18 bytes of a WAVEFORMATEX.
    GUID formattype;
    IUnknown* pUnk;
    ULONG cbFormat;
    BYTE* pbFormat; // CoTaskMemAlloc'ed
};

#pragma pack(push, 2)
// For PCM the fields depend on each other and must be changed together. 16-bit stereo at 44100 Hz
// gives nBlockAlign = 2 * 16 / 8 = 4 and nAvgBytesPerSec = 44100 * 4 = 176400.
struct WAVEFORMATEX {
    WORD wFormatTag;
    WORD nChannels;
    DWORD nSamplesPerSec;
    DWORD nAvgBytesPerSec;
    WORD nBlockAlign;
    WORD wBitsPerSample;
    // Counts the extra format bytes that follow this struct, not the struct's own size; plain PCM
    // has none.
    WORD cbSize;
};
#pragma pack(pop)
// The fields add up to 18 bytes. Without the 2-byte packing, the DWORD members would force 4-byte
// alignment and pad the size to 20, shifting whatever follows in a format block.
static_assert(sizeof(WAVEFORMATEX) == 18, "WAVEFORMATEX is 18 bytes");

// Describes a range of formats: each value runs from its minimum to its maximum in steps of the
// granularity. Bits from 8 to 16 with granularity 8, for instance, mean 8 or 16.
struct AUDIO_STREAM_CONFIG_CAPS {
    GUID guid;
    ULONG MinimumChannels;
    ULONG MaximumChannels;
    ULONG ChannelsGranularity;
    ULONG MinimumBitsPerSample;
    ULONG MaximumBitsPerSample;
    ULONG BitsPerSampleGranularity;
    ULONG MinimumSampleFrequency;
    ULONG MaximumSampleFrequency;
    ULONG SampleFrequencyGranularity;
};
// 16 bytes of GUID plus nine 4-byte fields. GetStreamCaps fills this record through an untyped
// BYTE pointer, so a size mismatch would go unnoticed by the compiler.
static_assert(sizeof(AUDIO_STREAM_CONFIG_CAPS) == 52, "AUDIO_STREAM_CONFIG_CAPS is 52 bytes");

struct ALLOCATOR_PROPERTIES {
    LONG cBuffers;
    LONG cbBuffer;
    LONG cbAlign;
    // Bytes reserved in front of each buffer; they come on top of cbBuffer and lie before the
    // address GetPointer returns.
    LONG cbPrefix;
};

// The info records and the interfaces refer to each other, so these names must be known first.
struct IBaseFilter;
struct IFilterGraph;
struct IPin;

struct PIN_INFO {
    IBaseFilter* pFilter; // with a reference the caller releases
    PIN_DIRECTION dir;
    // The terminator counts, so a name holds at most 127 characters.
    wchar_t achName[128];
};

struct FILTER_INFO {
    wchar_t achName[128];
    // Null while the filter is in no graph, so test it before releasing.
    IFilterGraph* pGraph; // with a reference the caller releases
};

struct IEnumPins : IUnknown {
    // Returns S_FALSE when fewer than `count` pins were left; `fetched` then tells how many
    // entries are valid. Each returned pin carries a reference the caller releases.
    virtual HRESULT Next(ULONG count, IPin** pins, ULONG* fetched) = 0;
    virtual HRESULT Skip(ULONG count) = 0;
    virtual HRESULT Reset() = 0;
    virtual HRESULT Clone(IEnumPins** out) = 0;
};

struct IEnumMediaTypes : IUnknown {
    // Each returned type is allocated for the caller, who frees its format block and then the
    // struct.
    virtual HRESULT Next(ULONG count, AM_MEDIA_TYPE** types, ULONG* fetched) = 0;
    virtual HRESULT Skip(ULONG count) = 0;
    virtual HRESULT Reset() = 0;
    virtual HRESULT Clone(IEnumMediaTypes** out) = 0;
};

struct IMediaFilter : IUnknown {
    virtual HRESULT GetClassID(CLSID* clsid) = 0; // IPersist
    virtual HRESULT Stop() = 0;
    virtual HRESULT Pause() = 0;
    // `start` is the reference clock time that corresponds to stream time zero, so a sample
    // stamped 0 is due at `start`.
    virtual HRESULT Run(REFERENCE_TIME start) = 0;
    // Waits up to the timeout for a pending state change. A paused filter that cannot supply data,
    // such as a live source, answers VFW_S_CANT_CUE, which is a success code.
    virtual HRESULT GetState(DWORD timeoutMs, FILTER_STATE* state) = 0;
};

struct IBaseFilter : IMediaFilter {
    virtual HRESULT EnumPins(IEnumPins** out) = 0;
    virtual HRESULT FindPin(const wchar_t* id, IPin** out) = 0;
    virtual HRESULT QueryFilterInfo(FILTER_INFO* info) = 0;
    virtual HRESULT JoinFilterGraph(IFilterGraph* graph, const wchar_t* name) = 0;
};

struct IPin : IUnknown {
    // Called on the output pin, which proposes types and calls ReceiveConnection on the input pin.
    virtual HRESULT Connect(IPin* receiver, const AM_MEDIA_TYPE* type) = 0;
    virtual HRESULT ReceiveConnection(IPin* connector, const AM_MEDIA_TYPE* type) = 0;
    virtual HRESULT Disconnect() = 0;
    virtual HRESULT ConnectedTo(IPin** out) = 0;
    virtual HRESULT ConnectionMediaType(AM_MEDIA_TYPE* type) = 0;
    virtual HRESULT QueryPinInfo(PIN_INFO* info) = 0;
    virtual HRESULT QueryDirection(PIN_DIRECTION* dir) = 0;
    virtual HRESULT QueryId(wchar_t** id) = 0; // CoTaskMemAlloc'ed
    // A refusal is S_FALSE, so compare with S_OK; SUCCEEDED would take a refusal for consent.
    virtual HRESULT QueryAccept(const AM_MEDIA_TYPE* type) = 0;
    virtual HRESULT EnumMediaTypes(IEnumMediaTypes** out) = 0;
    virtual HRESULT EndOfStream() = 0;
    // From here until EndFlush the pin rejects samples and drops queued ones, which frees an
    // upstream thread blocked in delivery.
    virtual HRESULT BeginFlush() = 0;
    virtual HRESULT EndFlush() = 0;
    virtual HRESULT NewSegment(REFERENCE_TIME start, REFERENCE_TIME stop, double rate) = 0;
};

struct IMediaSample : IUnknown {
    virtual HRESULT GetPointer(BYTE** buffer) = 0;
    // The buffer's capacity. The valid bytes are counted by GetActualDataLength, which the filler
    // must set when it writes less than a full buffer.
    virtual LONG GetSize() = 0;
    virtual HRESULT GetTime(REFERENCE_TIME* start, REFERENCE_TIME* end) = 0;
    virtual HRESULT SetTime(REFERENCE_TIME* start, REFERENCE_TIME* end) = 0;
    // Yes is S_OK and no is S_FALSE, as with IsPreroll and IsDiscontinuity; SUCCEEDED is true for
    // both.
    virtual HRESULT IsSyncPoint() = 0;
    virtual HRESULT SetSyncPoint(BOOL sync) = 0;
    virtual HRESULT IsPreroll() = 0;
    virtual HRESULT SetPreroll(BOOL preroll) = 0;
    virtual LONG GetActualDataLength() = 0;
    virtual HRESULT SetActualDataLength(LONG length) = 0;
    // Yields a type only when the format changes with this sample; otherwise the result is S_FALSE
    // and a null pointer. A returned type belongs to the caller.
    virtual HRESULT GetMediaType(AM_MEDIA_TYPE** type) = 0;
    virtual HRESULT SetMediaType(AM_MEDIA_TYPE* type) = 0;
    virtual HRESULT IsDiscontinuity() = 0;
    virtual HRESULT SetDiscontinuity(BOOL discontinuity) = 0;
};

struct IMemAllocator : IUnknown {
    // The allocator may settle on other values than requested, so the caller must check `actual`
    // for enough buffers of enough size.
    virtual HRESULT SetProperties(ALLOCATOR_PROPERTIES* request, ALLOCATOR_PROPERTIES* actual) = 0;
    virtual HRESULT GetProperties(ALLOCATOR_PROPERTIES* props) = 0;
    virtual HRESULT Commit() = 0;
    virtual HRESULT Decommit() = 0;
    // Blocks until a buffer is free, unless the allocator is (or becomes) decommitted.
    virtual HRESULT GetBuffer(IMediaSample** sample, REFERENCE_TIME* start, REFERENCE_TIME* end, DWORD flags) = 0;
    // Called by a sample when its last reference goes, to return it to the free list; users of a
    // sample just call Release.
    virtual HRESULT ReleaseBuffer(IMediaSample* sample) = 0;
};

struct IMemInputPin : IUnknown {
    virtual HRESULT GetAllocator(IMemAllocator** out) = 0;
    virtual HRESULT NotifyAllocator(IMemAllocator* allocator, BOOL readOnly) = 0;
    virtual HRESULT GetAllocatorRequirements(ALLOCATOR_PROPERTIES* props) = 0;
    // Only S_OK asks for more. S_FALSE also means stop sending, which is why
    // DoBufferProcessingLoop compares with S_OK rather than using FAILED.
    virtual HRESULT Receive(IMediaSample* sample) = 0;
    virtual HRESULT ReceiveCanBlock() = 0;
};

struct IFilterGraph : IUnknown {
    virtual HRESULT AddFilter(IBaseFilter* filter, const wchar_t* name) = 0;
    virtual HRESULT RemoveFilter(IBaseFilter* filter) = 0;
    virtual HRESULT FindFilterByName(const wchar_t* name, IBaseFilter** out) = 0;
    virtual HRESULT ConnectDirect(IPin* output, IPin* input, const AM_MEDIA_TYPE* type) = 0;
    virtual HRESULT Reconnect(IPin* pin) = 0;
    virtual HRESULT Disconnect(IPin* pin) = 0;
};

struct IFilterGraph2 : IFilterGraph {
    virtual HRESULT ReconnectEx(IPin* pin, const AM_MEDIA_TYPE* type) = 0;
};

struct IMediaControl : IUnknown {
    virtual HRESULT Run() = 0;
    virtual HRESULT Pause() = 0;
    virtual HRESULT Stop() = 0;
    // The timeout is signed here but a DWORD in IMediaFilter::GetState; INFINITE converted to LONG
    // becomes -1.
    virtual HRESULT GetState(LONG timeoutMs, FILTER_STATE* state) = 0;
};

struct ICaptureGraphBuilder2 : IUnknown {
    virtual HRESULT SetFiltergraph(IFilterGraph* graph) = 0;
    virtual HRESULT GetFiltergraph(IFilterGraph** graph) = 0;
    virtual HRESULT RenderStream(const GUID* category, const GUID* type, IUnknown* source, IBaseFilter* intermediate,
                                 IBaseFilter* sink) = 0;
    virtual HRESULT ControlStream(const GUID* category, const GUID* type, IBaseFilter* filter, REFERENCE_TIME* start,
                                  REFERENCE_TIME* stop, WORD startCookie, WORD stopCookie) = 0;
    virtual HRESULT FindPin(IUnknown* source, PIN_DIRECTION dir, const GUID* category, const GUID* type,
                            BOOL unconnected, int index, IPin** out) = 0;
};

struct IAMStreamConfig : IUnknown {
    virtual HRESULT SetFormat(AM_MEDIA_TYPE* type) = 0;
    virtual HRESULT GetFormat(AM_MEDIA_TYPE** type) = 0;
    // `size` is the byte size of one capability record, which the caller needs to provide the
    // buffer for GetStreamCaps.
    virtual HRESULT GetNumberOfCapabilities(int* count, int* size) = 0;
    virtual HRESULT GetStreamCaps(int index, AM_MEDIA_TYPE** type, BYTE* caps) = 0;
};

struct IKsPropertySet : IUnknown {
    virtual HRESULT Set(REFGUID set, DWORD id, void* instance, DWORD instanceLength, void* data, DWORD dataLength) = 0;
    virtual HRESULT Get(REFGUID set, DWORD id, void* instance, DWORD instanceLength, void* data, DWORD dataLength,
                        DWORD* returned) = 0;
    virtual HRESULT QuerySupported(REFGUID set, DWORD id, DWORD* support) = 0;
};

struct IAMBufferNegotiation : IUnknown {
    // A suggestion counts only if made before the pin connects, since the allocator is settled
    // during connection.
    virtual HRESULT SuggestAllocatorProperties(const ALLOCATOR_PROPERTIES* props) = 0;
    virtual HRESULT GetAllocatorProperties(ALLOCATOR_PROPERTIES* props) = 0;
};

struct IAMovieSetup : IUnknown {
    virtual HRESULT Register() = 0;
    virtual HRESULT Unregister() = 0;
};

// Setup records: how a filter and its pins are described for registration.
struct REGPINTYPES {
    // Either pointer may be null; ZvDescribeFilterPins then writes GUID_NULL in its place.
    const GUID* clsMajorType;
    const GUID* clsMinorType;
};
// Holds borrowed pointers only, so the strings, GUIDs and type array must stay alive until
// registration returns.
struct REGFILTERPINS {
    const wchar_t* strName;
    BOOL bRendered;
    BOOL bOutput;
    BOOL bZero;
    BOOL bMany;
    const CLSID* clsConnectsToFilter;
    const wchar_t* strConnectsToPin;
    UINT nMediaTypes;
    const REGPINTYPES* lpMediaType;
};
struct REGFILTER2 {
    DWORD dwVersion; // 1: the pins are REGFILTERPINS records
    DWORD dwMerit;
    ULONG cPins;
    const REGFILTERPINS* rgPins;
};
using AMOVIESETUP_MEDIATYPE = REGPINTYPES;
using AMOVIESETUP_PIN = REGFILTERPINS;
struct AMOVIESETUP_FILTER {
    const CLSID* clsID;
    const wchar_t* strName;
    DWORD dwMerit;
    UINT nPins;
    const AMOVIESETUP_PIN* lpPin;
};

struct IFilterMapper2 : IUnknown {
    // Adds the filter to the category (keyed by `instance`, or by the class identifier when null).
    virtual HRESULT RegisterFilter(REFCLSID filter, const wchar_t* name, void** moniker, const CLSID* category,
                                   const wchar_t* instance, const REGFILTER2* description) = 0;
    virtual HRESULT UnregisterFilter(const CLSID* category, const wchar_t* instance, REFCLSID filter) = 0;
};
