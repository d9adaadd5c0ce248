#pragma once

#include "Vst3Interfaces.h"

#include <vector>

namespace orvalen::host
{
/** A parameter as a host sees it through IEditController::getParameterInfo. */
struct ParameterDescription
{
    Steinberg::Vst::ParamID id = 0;
    juce::String title, shortTitle, units;
    int stepCount = 0;
    double defaultValue = 0.0;
    Steinberg::int32 flags = 0;
};

struct ParameterChange
{
    Steinberg::Vst::ParamID id = 0;
    double value = 0.0;
};

/** One instance of a bundle's audio effect class, driven through the raw VST3
    interfaces the way a host drives it: component and controller created,
    initialised and connected, and the controller kept in step with the
    component's state.
*/
class RawPlugin
{
public:
    /** Creates the factory's first audio effect class. Throws HostError. */
    explicit RawPlugin (Steinberg::IPluginFactory& factory);
    ~RawPlugin();

    Steinberg::Vst::IComponent& getComponent() const noexcept         { return *component; }
    Steinberg::Vst::IAudioProcessor& getProcessor() const noexcept    { return *processor; }
    Steinberg::Vst::IEditController& getController() const noexcept   { return *controller; }

    /** The whole of IComponent::getState. Throws HostError if the component refuses. */
    juce::MemoryBlock saveState() const;

    /** Hands the bytes to IComponent::setState and then, as hosts do after loading a
        state, the same bytes to the controller's setComponentState. Returns what
        setState answered.
    */
    Steinberg::tresult loadState (const juce::MemoryBlock& state);

    /** Sets parameters the way a host does outside playback: on the controller, and on
        the processor through one process call that carries only the changes.
    */
    void setParameters (const std::vector<ParameterChange>& changes);

    std::vector<ParameterDescription> describeParameters() const;
    double getParameterValue (Steinberg::Vst::ParamID id) const;
    juce::String getParameterText (Steinberg::Vst::ParamID id, double normalisedValue) const;

private:
    void createAndConnect (Steinberg::IPluginFactory& factory);
    void createController (Steinberg::IPluginFactory& factory);
    void connectComponentAndController();
    void shutDown() noexcept;

    Steinberg::IPtr<Steinberg::Vst::HostApplication> host;
    Steinberg::IPtr<Steinberg::Vst::IComponent> component;
    Steinberg::IPtr<Steinberg::Vst::IAudioProcessor> processor;
    Steinberg::IPtr<Steinberg::Vst::IEditController> controller;
    Steinberg::IPtr<Steinberg::Vst::IConnectionPoint> componentConnection, controllerConnection;

    bool componentInitialised = false, controllerInitialised = false, connected = false;

    JUCE_DECLARE_NON_COPYABLE (RawPlugin)
};
} // namespace orvalen::host
