/*
 * Drives one VST3 audio effect through the SDK interfaces. The constructor finds the factory's
 * first audio-effect class, creates and initialises its component, and takes the controller from
 * the component or creates it separately. It connects the two through IConnectionPoint and gives
 * the controller the component's state. Three flags record which of these steps succeeded, so
 * shutDown, which runs on a constructor failure and in the destructor, undoes only those steps and
 * in reverse. Parameter changes reach the processor through small stack objects that carry them in
 * one process call.
 */
#include "RawPlugin.h"

#include "HostError.h"
#include "Vst3Text.h"

namespace orvalen::host
{
namespace
{
using namespace Steinberg;

// The setup of the process call that only carries parameter changes.
constexpr int32 parameterFlushBlockSize = 512;
constexpr double parameterFlushSampleRate = 48000.0;

// The host application object passed to initialize on the component and the controller; it reports
// the host's name.
class HostContext final : public Vst::HostApplication
{
public:
    tresult PLUGIN_API getName (Vst::String128 name) override
    {
        toVst3Text ("orvalen-host", name);
        return kResultOk;
    }
};

// Answers the interface's own id and FUnknown with the object itself, and anything else with null
// and kNoInterface. No addRef is done, because these objects do not count references.
template <typename Interface>
tresult answerQuery (Interface* object, const TUID iid, void** result)
{
    if (FUnknownPrivate::iidEqual (iid, Interface::iid.toTUID()) || FUnknownPrivate::iidEqual (iid, FUnknown::iid.toTUID()))
    {
        *result = object;
        return kResultOk;
    }

    *result = nullptr;
    return kNoInterface;
}

/** One parameter's new value, as a single point at the start of the block. The
    objects below live on the stack of the host call that uses them, so they do
    not count references.
*/
class SinglePointQueue final : public Vst::IParamValueQueue
{
public:
    explicit SinglePointQueue (ParameterChange changeToCarry) : change (changeToCarry) {}

    tresult PLUGIN_API queryInterface (const TUID queried, void** object) override   { return answerQuery<Vst::IParamValueQueue> (this, queried, object); }
    uint32 PLUGIN_API addRef() override                                          { return 1; }
    uint32 PLUGIN_API release() override                                         { return 1; }

    Vst::ParamID PLUGIN_API getParameterId() override   { return change.id; }
    int32 PLUGIN_API getPointCount() override           { return 1; }

    // Only index 0 exists. Its offset of 0 puts the value at the start of the block.
    tresult PLUGIN_API getPoint (int32 index, int32& sampleOffset, Vst::ParamValue& value) override
    {
        if (index != 0)
            return kInvalidArgument;

        sampleOffset = 0;
        value = change.value;
        return kResultOk;
    }

    tresult PLUGIN_API addPoint (int32, Vst::ParamValue, int32&) override   { return kNotImplemented; }

private:
    ParameterChange change;
};

class ParameterChangeList final : public Vst::IParameterChanges
{
public:
    // Each change becomes its own queue, in the given order; two changes to the same id become two
    // queues.
    explicit ParameterChangeList (const std::vector<ParameterChange>& changes) : queues (changes.begin(), changes.end()) {}

    tresult PLUGIN_API queryInterface (const TUID queried, void** object) override   { return answerQuery<Vst::IParameterChanges> (this, queried, object); }
    uint32 PLUGIN_API addRef() override                                          { return 1; }
    uint32 PLUGIN_API release() override                                         { return 1; }

    int32 PLUGIN_API getParameterCount() override   { return static_cast<int32> (queues.size()); }

    Vst::IParamValueQueue* PLUGIN_API getParameterData (int32 index) override
    {
        // Any index outside the range gets null; for example, with two changes, index 2 returns
        // null.
        return juce::isPositiveAndBelow (index, getParameterCount()) ? &queues[static_cast<size_t> (index)] : nullptr;
    }

    // Input changes are the host's to write; a plug-in only reads them.
    Vst::IParamValueQueue* PLUGIN_API addParameterData (const Vst::ParamID&, int32&) override   { return nullptr; }

private:
    // Never resized after construction, so pointers handed out by getParameterData stay valid for
    // the list's lifetime.
    std::vector<SinglePointQueue> queues;
};

// Only kResultOk passes; any other answer, kResultFalse included, throws with the call's name and
// a description of the result.
void expectSuccess (tresult result, const char* call)
{
    if (result != kResultOk)
        throw HostError (juce::String (call) + " failed: " + describeResult (result));
}

// Classes are checked in index order, and one whose info cannot be read is skipped. The first
// audio-effect class found wins; if none is found, HostError is thrown.
PClassInfo findAudioEffectClass (IPluginFactory& factory)
{
    for (int32 i = 0; i < factory.countClasses(); ++i)
    {
        PClassInfo info {};

        if (factory.getClassInfo (i, &info) == kResultOk && fromVst3Text (info.category) == kVstAudioEffectClass)
            return info;
    }

    throw HostError ("the plug-in's factory has no audio effect class");
}

/** A stream of its own holding a copy of the bytes, read from the start. */
IPtr<IBStream> streamOf (const juce::MemoryBlock& bytes)
{
    // Writing leaves the stream's position at the end, so it is moved back to 0 so that a reader
    // starts at the first byte. write takes a non-const pointer but only reads from it.
    const auto stream = owned (new MemoryStream());
    stream->write (const_cast<void*> (bytes.getData()), static_cast<int32> (bytes.getSize()), nullptr);
    stream->seek (0, IBStream::kIBSeekSet, nullptr);
    return stream;
}

// Returns null when the factory fails or hands back null. Otherwise owned adopts the reference
// createInstance returned.
template <typename Interface>
IPtr<Interface> createInstance (IPluginFactory& factory, const TUID classId)
{
    void* object = nullptr;

    if (factory.createInstance (classId, Interface::iid.toTUID(), &object) != kResultOk || object == nullptr)
        return {};

    return owned (static_cast<Interface*> (object));
}
} // namespace

//==============================================================================
RawPlugin::RawPlugin (IPluginFactory& factory)
    : host (owned (new HostContext()))
{
    // A destructor does not run for an object whose constructor throws. shutDown therefore undoes
    // the steps already taken before the exception is passed on.
    try
    {
        createAndConnect (factory);
    }
    catch (...)
    {
        shutDown();
        throw;
    }
}

RawPlugin::~RawPlugin()
{
    shutDown();
}

void RawPlugin::createAndConnect (IPluginFactory& factory)
{
    const auto effectClass = findAudioEffectClass (factory);
    component = createInstance<Vst::IComponent> (factory, effectClass.cid);

    if (component == nullptr)
        throw HostError ("the factory cannot create the audio effect's component");

    expectSuccess (component->initialize (host), "IComponent::initialize");
    // The flag is set only after initialize succeeds, so shutDown terminates only a component that
    // was initialised.
    componentInitialised = true;

    // Queries the component for IAudioProcessor; the result is null if the component does not
    // implement it.
    processor = FUnknownPtr<Vst::IAudioProcessor> (component);

    if (processor == nullptr)
        throw HostError ("the component has no IAudioProcessor");

    createController (factory);
    connectComponentAndController();

    // Hosts hand a new controller the component's state, so both start out agreeing.
    controller->setComponentState (streamOf (saveState()));
}

void RawPlugin::createController (IPluginFactory& factory)
{
    // If the component itself implements the controller, no second object is initialised.
    // controllerInitialised stays false, so terminate is called only once on the shared object.
    controller = FUnknownPtr<Vst::IEditController> (component);

    if (controller != nullptr)
        return;

    TUID controllerClass {};
    expectSuccess (component->getControllerClassId (controllerClass), "IComponent::getControllerClassId");
    controller = createInstance<Vst::IEditController> (factory, controllerClass);

    if (controller == nullptr)
        throw HostError ("the factory cannot create the edit controller");

    expectSuccess (controller->initialize (host), "IEditController::initialize");
    controllerInitialised = true;
}

void RawPlugin::connectComponentAndController()
{
    componentConnection = FUnknownPtr<Vst::IConnectionPoint> (component);
    controllerConnection = FUnknownPtr<Vst::IConnectionPoint> (controller);

    // Nothing is connected when either side lacks IConnectionPoint, or when both are the same
    // object as in a single-object plug-in. connected is set only after both directions are
    // joined.
    if (componentConnection == nullptr || controllerConnection == nullptr || componentConnection == controllerConnection)
        return;

    componentConnection->connect (controllerConnection);
    controllerConnection->connect (componentConnection);
    connected = true;
}

// Undoes the steps in reverse: disconnect first, then terminate the controller, then the
// component. It is noexcept because it runs from the destructor and from a catch block; the
// pointers themselves are released later by the members' destructors.
void RawPlugin::shutDown() noexcept
{
    if (connected)
    {
        componentConnection->disconnect (controllerConnection);
        controllerConnection->disconnect (componentConnection);
        connected = false;
    }

    if (controllerInitialised)
    {
        controller->terminate();
        controllerInitialised = false;
    }

    if (componentInitialised)
    {
        component->terminate();
        componentInitialised = false;
    }
}

//==============================================================================
juce::MemoryBlock RawPlugin::saveState() const
{
    const auto stream = owned (new MemoryStream());
    expectSuccess (component->getState (stream), "IComponent::getState");
    // The stream's bytes are copied into the returned block, so the block stays valid after the
    // stream is released.
    return { stream->getData(), static_cast<size_t> (stream->getSize()) };
}

tresult RawPlugin::loadState (const juce::MemoryBlock& state)
{
    // Each call gets a fresh stream read from the start, because setState leaves the first
    // stream's position at its end. What setComponentState answers is ignored.
    const auto result = component->setState (streamOf (state));
    controller->setComponentState (streamOf (state));
    return result;
}

void RawPlugin::setParameters (const std::vector<ParameterChange>& changes)
{
    // The controller is updated first; the processor then receives the same values through the
    // process call below.
    for (const auto& change : changes)
        controller->setParamNormalized (change.id, change.value);

    ParameterChangeList changeList (changes);

    // Processing is set up before the component is activated, as the VST3 call order requires. The
    // block size and rate only serve this one call with no samples.
    Vst::ProcessSetup setup { Vst::kOffline, Vst::kSample32, parameterFlushBlockSize, parameterFlushSampleRate };
    expectSuccess (processor->setupProcessing (setup), "IAudioProcessor::setupProcessing");
    expectSuccess (component->setActive (true), "IComponent::setActive");

    // setProcessing may answer kNotImplemented; that does not stop processing.
    processor->setProcessing (true);

    // No samples and no buses: the call only carries the parameter changes.
    Vst::ProcessData data;
    data.processMode = Vst::kOffline;
    data.symbolicSampleSize = Vst::kSample32;
    data.inputParameterChanges = &changeList;
    // The result is kept rather than checked at once, so processing is stopped and the component
    // deactivated before expectSuccess throws on a failed call.
    const auto processed = processor->process (data);

    processor->setProcessing (false);
    component->setActive (false);
    expectSuccess (processed, "IAudioProcessor::process");
}

std::vector<ParameterDescription> RawPlugin::describeParameters() const
{
    std::vector<ParameterDescription> descriptions;

    for (int32 i = 0; i < controller->getParameterCount(); ++i)
    {
        Vst::ParameterInfo info {};
        // A parameter whose info cannot be read throws rather than being skipped; descriptions
        // follow the controller's index order.
        expectSuccess (controller->getParameterInfo (i, info), "IEditController::getParameterInfo");

        descriptions.push_back ({ info.id, fromVst3Text (info.title), fromVst3Text (info.shortTitle), fromVst3Text (info.units),
                                  static_cast<int> (info.stepCount), info.defaultNormalizedValue, info.flags });
    }

    return descriptions;
}

double RawPlugin::getParameterValue (Vst::ParamID id) const
{
    return controller->getParamNormalized (id);
}

juce::String RawPlugin::getParameterText (Vst::ParamID id, double normalisedValue) const
{
    Vst::String128 text {};

    // An empty string is returned when the plug-in cannot format the value.
    if (controller->getParamStringByValue (id, normalisedValue, text) != kResultOk)
        return {};

    return fromVst3Text (text);
}
} // namespace orvalen::host
