/*  The bundle's VST3 entry point.

    JUCE's VST3 layer does the real work; this file puts a thin guard in front of
    the two places where it trusts what a host hands it:

    - class indices: the factory answers only for the classes it counts, and zeroes
      the info of any other index instead of reading past its table;
    - saved state: the component's setState reads the host's bytes first, and passes
      them on only when the wrapper's own block at their end lies inside them. A
      private tree in that block that JUCE could not read safely is dropped: the
      processor's part still restores, and the wrapper's bypass stays as it was.

    Everything else is forwarded untouched.
*/
#include "ValueTreeBytes.h"

#include <pluginterfaces/base/ibstream.h>
#include <pluginterfaces/base/ipluginbase.h>
#include <pluginterfaces/vst/ivstaudioprocessor.h>
#include <pluginterfaces/vst/ivstcomponent.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <vector>

extern "C" Steinberg::IPluginFactory* PLUGIN_API JuceGetPluginFactory();

namespace
{
using namespace Steinberg;

/** Reference counting shared by the objects below. */
class RefCount
{
public:
    uint32 increment() noexcept   { return ++count; }
    uint32 decrement() noexcept   { return --count; }

private:
    std::atomic<uint32> count { 1 };
};

bool sameId (const char* a, const char* b) noexcept
{
    return std::memcmp (a, b, sizeof (TUID)) == 0;
}

//==============================================================================
/** The wrapper's block at the end of a saved state: lead-in, private tree, the tree's
    size as a 64-bit little-endian number, and this marker.
*/
struct WrapperBlock
{
    static constexpr char marker[] = "JUCEPrivateData";
    static constexpr size_t markerSize = sizeof (marker) - 1;
    static constexpr size_t sizeFieldSize = 8;
    static constexpr size_t leadInSize = 8;
    static constexpr size_t frameSize = leadInSize + sizeFieldSize + markerSize;

    // JUCE writes a few dozen bytes here; its reader slows with the square of a
    // tree's property count, so a far larger tree is not read.
    static constexpr uint64 largestTree = 64 * 1024;

    static bool endsData (const std::vector<char>& data) noexcept
    {
        return data.size() >= markerSize + sizeFieldSize
            && std::memcmp (data.data() + data.size() - markerSize, marker, markerSize) == 0;
    }

    static size_t sizeFieldOffset (const std::vector<char>& data) noexcept
    {
        return data.size() - markerSize - sizeFieldSize;
    }

    static uint64 treeSize (const std::vector<char>& data) noexcept
    {
        const auto* sizeField = reinterpret_cast<const unsigned char*> (data.data() + sizeFieldOffset (data));
        uint64 size = 0;

        for (size_t i = sizeFieldSize; i-- > 0;)
            size = (size << 8) | sizeField[i];

        return size;
    }

    /** True when the data has no such block, or has one that lies wholly inside it. */
    static bool fitsInside (const std::vector<char>& data) noexcept
    {
        return ! endsData (data)
            || (data.size() >= frameSize && treeSize (data) <= data.size() - frameSize);
    }

    /** True unless the data ends with a block, inside it, whose tree JUCE could not
        read safely and promptly. Call only when the block fits inside.
    */
    static bool treeIsReadable (const std::vector<char>& data) noexcept
    {
        if (! endsData (data) || treeSize (data) == 0)
            return true;

        const auto size = static_cast<size_t> (treeSize (data));
        return size <= largestTree && orvalen::isWellFormedValueTree (data.data() + sizeFieldOffset (data) - size, size);
    }

    /** Takes the tree out of a block that fits inside and records its size as 0: the
        wrapper then keeps its own settings and hands the processor its part.
    */
    static void dropTree (std::vector<char>& data)
    {
        const auto size = static_cast<size_t> (treeSize (data));
        const auto treeEnd = data.begin() + static_cast<std::ptrdiff_t> (sizeFieldOffset (data));
        data.erase (treeEnd - static_cast<std::ptrdiff_t> (size), treeEnd);
        std::fill_n (data.begin() + static_cast<std::ptrdiff_t> (sizeFieldOffset (data)), sizeFieldSize, char { 0 });
    }
};

//==============================================================================
/** Reads a host's stream to its end. */
std::vector<char> readWholeStream (IBStream& stream)
{
    constexpr int32 chunkSize = 1 << 16;
    constexpr size_t largestState = 0x7ffffffe;

    std::vector<char> data;

    if (stream.seek (0, IBStream::kIBSeekSet, nullptr) != kResultTrue)
        return data;

    for (;;)
    {
        const auto used = data.size();
        data.resize (used + chunkSize);

        int32 bytesRead = 0;
        const auto result = stream.read (data.data() + used, chunkSize, &bytesRead);
        data.resize (used + (size_t) std::max (bytesRead, int32 { 0 }));

        if (result != kResultOk || bytesRead <= 0 || data.size() > largestState)
            break;
    }

    return data;
}

/** A read-only stream over bytes we hold, to hand a checked state on. */
class ByteStream final : public IBStream,
                         public ISizeableStream
{
public:
    explicit ByteStream (const std::vector<char>& source) : data (source) {}

    tresult PLUGIN_API queryInterface (const TUID iid, void** obj) override
    {
        QUERY_INTERFACE (iid, obj, FUnknown::iid, IBStream)
        QUERY_INTERFACE (iid, obj, IBStream::iid, IBStream)
        QUERY_INTERFACE (iid, obj, ISizeableStream::iid, ISizeableStream)
        *obj = nullptr;
        return kNoInterface;
    }

    // Lives on the stack of the caller, which outlives every use.
    uint32 PLUGIN_API addRef() override    { return 1; }
    uint32 PLUGIN_API release() override   { return 1; }

    tresult PLUGIN_API read (void* buffer, int32 numBytes, int32* numBytesRead) override
    {
        const auto available = (int64) data.size() - position;
        const auto count = (int32) std::clamp ((int64) numBytes, int64 { 0 }, std::max (available, int64 { 0 }));

        if (count > 0)
            std::memcpy (buffer, data.data() + position, (size_t) count);

        position += count;

        if (numBytesRead != nullptr)
            *numBytesRead = count;

        return kResultOk;
    }

    tresult PLUGIN_API write (void*, int32, int32* numBytesWritten) override
    {
        if (numBytesWritten != nullptr)
            *numBytesWritten = 0;

        return kNotImplemented;
    }

    tresult PLUGIN_API seek (int64 pos, int32 mode, int64* result) override
    {
        const auto base = mode == kIBSeekSet ? 0 : mode == kIBSeekCur ? position : (int64) data.size();
        const auto target = base + pos;

        if (target < 0 || target > (int64) data.size())
            return kInvalidArgument;

        position = target;

        if (result != nullptr)
            *result = position;

        return kResultTrue;
    }

    tresult PLUGIN_API tell (int64* pos) override
    {
        if (pos == nullptr)
            return kInvalidArgument;

        *pos = position;
        return kResultTrue;
    }

    tresult PLUGIN_API getStreamSize (int64& size) override
    {
        size = (int64) data.size();
        return kResultTrue;
    }

    tresult PLUGIN_API setStreamSize (int64) override   { return kNotImplemented; }

private:
    const std::vector<char>& data;
    int64 position = 0;
};

//==============================================================================
/** JUCE's component, with setState checked before JUCE reads the bytes. */
class GuardedComponent final : public Vst::IComponent
{
public:
    explicit GuardedComponent (Vst::IComponent* componentToGuard) : inner (componentToGuard) {}

    tresult PLUGIN_API queryInterface (const TUID interfaceId, void** obj) override
    {
        QUERY_INTERFACE (interfaceId, obj, FUnknown::iid, Vst::IComponent)
        QUERY_INTERFACE (interfaceId, obj, IPluginBase::iid, Vst::IComponent)
        QUERY_INTERFACE (interfaceId, obj, Vst::IComponent::iid, Vst::IComponent)
        return inner->queryInterface (interfaceId, obj);
    }

    uint32 PLUGIN_API addRef() override   { return refCount.increment(); }

    uint32 PLUGIN_API release() override
    {
        const auto remaining = refCount.decrement();

        if (remaining == 0)
            delete this;

        return remaining;
    }

    tresult PLUGIN_API initialize (FUnknown* context) override                 { return inner->initialize (context); }
    tresult PLUGIN_API terminate() override                                    { return inner->terminate(); }
    tresult PLUGIN_API getControllerClassId (TUID classId) override            { return inner->getControllerClassId (classId); }
    tresult PLUGIN_API setIoMode (Vst::IoMode mode) override                   { return inner->setIoMode (mode); }
    int32 PLUGIN_API getBusCount (Vst::MediaType type, Vst::BusDirection dir) override { return inner->getBusCount (type, dir); }

    tresult PLUGIN_API getBusInfo (Vst::MediaType type, Vst::BusDirection dir, int32 index, Vst::BusInfo& bus) override
    {
        return inner->getBusInfo (type, dir, index, bus);
    }

    tresult PLUGIN_API getRoutingInfo (Vst::RoutingInfo& inInfo, Vst::RoutingInfo& outInfo) override
    {
        return inner->getRoutingInfo (inInfo, outInfo);
    }

    tresult PLUGIN_API activateBus (Vst::MediaType type, Vst::BusDirection dir, int32 index, TBool state) override
    {
        return inner->activateBus (type, dir, index, state);
    }

    tresult PLUGIN_API setActive (TBool state) override       { return inner->setActive (state); }
    tresult PLUGIN_API getState (IBStream* state) override    { return inner->getState (state); }

    tresult PLUGIN_API setState (IBStream* state) override
    {
        if (state == nullptr)
            return kInvalidArgument;

        auto data = readWholeStream (*state);

        if (! WrapperBlock::fitsInside (data))
            return kResultFalse;

        if (! WrapperBlock::treeIsReadable (data))
            WrapperBlock::dropTree (data);

        ByteStream checked (data);
        return inner->setState (&checked);
    }

private:
    ~GuardedComponent()
    {
        inner->release();
    }

    Vst::IComponent* inner;
    RefCount refCount;
};

//==============================================================================
/** JUCE's factory, answering class queries only for the classes it counts and
    guarding the components it creates.
*/
class GuardedFactory final : public IPluginFactory3
{
public:
    explicit GuardedFactory (IPluginFactory* factoryToGuard) : inner (factoryToGuard)
    {
        inner->queryInterface (IPluginFactory2::iid, reinterpret_cast<void**> (&inner2));
        inner->queryInterface (IPluginFactory3::iid, reinterpret_cast<void**> (&inner3));
    }

    tresult PLUGIN_API queryInterface (const TUID interfaceId, void** obj) override
    {
        QUERY_INTERFACE (interfaceId, obj, FUnknown::iid, IPluginFactory3)
        QUERY_INTERFACE (interfaceId, obj, IPluginFactory::iid, IPluginFactory3)
        QUERY_INTERFACE (interfaceId, obj, IPluginFactory2::iid, IPluginFactory3)
        QUERY_INTERFACE (interfaceId, obj, IPluginFactory3::iid, IPluginFactory3)
        *obj = nullptr;
        return kNoInterface;
    }

    uint32 PLUGIN_API addRef() override   { return refCount.increment(); }
    uint32 PLUGIN_API release() override;

    tresult PLUGIN_API getFactoryInfo (PFactoryInfo* info) override   { return inner->getFactoryInfo (info); }
    int32 PLUGIN_API countClasses() override                           { return inner->countClasses(); }

    tresult PLUGIN_API getClassInfo (int32 index, PClassInfo* info) override
    {
        return answerForCountedClass (index, info, [&] { return inner->getClassInfo (index, info); });
    }

    tresult PLUGIN_API getClassInfo2 (int32 index, PClassInfo2* info) override
    {
        if (inner2 == nullptr)
            return kNotImplemented;

        return answerForCountedClass (index, info, [&] { return inner2->getClassInfo2 (index, info); });
    }

    tresult PLUGIN_API getClassInfoUnicode (int32 index, PClassInfoW* info) override
    {
        if (inner3 == nullptr)
            return kNotImplemented;

        return answerForCountedClass (index, info, [&] { return inner3->getClassInfoUnicode (index, info); });
    }

    tresult PLUGIN_API setHostContext (FUnknown* context) override
    {
        return inner3 != nullptr ? inner3->setHostContext (context) : kNotImplemented;
    }

    tresult PLUGIN_API createInstance (FIDString cid, FIDString interfaceId, void** obj) override
    {
        const auto result = inner->createInstance (cid, interfaceId, obj);

        if (result != kResultOk || cid == nullptr || interfaceId == nullptr || ! isComponentClass (cid))
            return result;

        auto* created = static_cast<FUnknown*> (*obj);
        *obj = nullptr;

        Vst::IComponent* component = nullptr;
        const auto found = created->queryInterface (Vst::IComponent::iid, reinterpret_cast<void**> (&component));
        created->release();

        if (found != kResultOk || component == nullptr)
            return kNoInterface;

        auto* guarded = new GuardedComponent (component);
        const auto answer = guarded->queryInterface (interfaceId, obj);
        guarded->release();
        return answer;
    }

private:
    ~GuardedFactory()
    {
        for (auto* f : { static_cast<FUnknown*> (inner3), static_cast<FUnknown*> (inner2), static_cast<FUnknown*> (inner) })
            if (f != nullptr)
                f->release();
    }

    template <typename Info, typename Query>
    tresult answerForCountedClass (int32 index, Info* info, Query&& query)
    {
        if (info == nullptr)
            return kInvalidArgument;

        if (index < 0 || index >= inner->countClasses())
        {
            std::memset (static_cast<void*> (info), 0, sizeof (Info));
            return kInvalidArgument;
        }

        return query();
    }

    bool isComponentClass (FIDString cid)
    {
        for (int32 i = 0; i < inner->countClasses(); ++i)
        {
            PClassInfo info {};

            if (inner->getClassInfo (i, &info) == kResultOk
                && std::strcmp (info.category, kVstAudioEffectClass) == 0
                && sameId (info.cid, cid))
                return true;
        }

        return false;
    }

    IPluginFactory* inner;
    IPluginFactory2* inner2 = nullptr;
    IPluginFactory3* inner3 = nullptr;
    RefCount refCount;
};

GuardedFactory* globalFactory = nullptr;

uint32 PLUGIN_API GuardedFactory::release()
{
    const auto remaining = refCount.decrement();

    if (remaining == 0)
    {
        if (globalFactory == this)
            globalFactory = nullptr;

        delete this;
    }

    return remaining;
}

} // namespace

//==============================================================================
extern "C" SMTG_EXPORT_SYMBOL IPluginFactory* PLUGIN_API GetPluginFactory()
{
    if (globalFactory == nullptr)
    {
        if (auto* juceFactory = JuceGetPluginFactory())
            globalFactory = new GuardedFactory (juceFactory);
    }
    else
    {
        globalFactory->addRef();
    }

    return globalFactory;
}
