#include "EditorSession.h"

#include "DemoSignal.h"
#include "HostError.h"
#include "Lv2Plugin.h"
#include "MouseDrag.h"
#include "OfflineRender.h"
#include "PluginBundle.h"
#include "PluginModule.h"
#include "PluginReport.h"
#include "Presets.h"
#include "RawEditorView.h"
#include "RawPlugin.h"
#include "Vst3Text.h"
#include "WindowCapture.h"
#include "XErrorCounter.h"

namespace orvalen::host
{
namespace
{
constexpr double sessionSampleRate = 48000.0;
constexpr int sessionBlockSize = 512;
constexpr double audioLoopSeconds = 2.0;
constexpr int audioStopTimeoutMs = 2000;

constexpr int paintMilliseconds = 1000;      // for a newly opened editor
constexpr int settleMilliseconds = 400;      // after a resize or a close
constexpr int unpaintedRetries = 5;          // captures of a window still blank

// The request that finds the largest size a view accepts.
constexpr int unlimitedSide = 1 << 15;

juce::String describeSize (juce::Point<int> size)
{
    return juce::String (size.x) + "x" + juce::String (size.y);
}

void runMessageLoop (int milliseconds)
{
    juce::MessageManager::getInstance()->runDispatchLoopUntil (milliseconds);
}

/** The file next to png whose name has the suffix added before ".png". */
juce::File siblingPng (const juce::File& png, const juce::String& suffix)
{
    const auto stem = png.hasFileExtension (".png") ? png.getFileNameWithoutExtension() : png.getFileName();
    return png.getSiblingFile (stem + suffix + ".png");
}

/** Captures the window to the file and reports it as "capture.<name>". A window that
    shows one flat colour has not painted yet (an embedded UI's window can lag behind
    its host's), so it is given a little longer first.
*/
void captureWindow (const WindowCapture& capturer, unsigned long window, const juce::String& name,
                    const juce::File& file, std::ostream& out)
{
    auto picture = capturer.capture (window);

    for (int retry = 0; retry < unpaintedRetries && countColours (picture) <= 1; ++retry)
    {
        runMessageLoop (settleMilliseconds);
        picture = capturer.capture (window);
    }

    writePngFile (file, picture);

    writeLine (out, "capture." + name, file.getFullPathName() + " " + describeSize ({ picture.getWidth(), picture.getHeight() })
                                           + " colours=" + juce::String (countColours (picture)));
}

//==============================================================================
/** Keeps audio going through the plug-in while its editor is open, as a playing
    host does: a looped demo signal in blocks paced like a sound card's.
*/
class BackgroundAudio : private juce::Thread
{
public:
    explicit BackgroundAudio (juce::AudioPluginInstance& pluginToRun)
        : juce::Thread ("orvalen-host audio"),
          plugin (pluginToRun),
          loop (generateDemoSignal (sessionSampleRate, 2, audioLoopSeconds))
    {
        // JUCE's hosting wants prepareToPlay on the message thread, which this is.
        plugin.prepareToPlay (sessionSampleRate, sessionBlockSize);
        startThread();
    }

    ~BackgroundAudio() override
    {
        stopThread (audioStopTimeoutMs);
        plugin.releaseResources();
    }

    int getBlocksProcessed() const noexcept   { return blocksProcessed.load(); }

private:
    void run() override
    {
        const auto numChannels = juce::jmax (plugin.getTotalNumInputChannels(), plugin.getTotalNumOutputChannels());
        const auto blockMilliseconds = juce::roundToInt (1000.0 * sessionBlockSize / sessionSampleRate);

        juce::AudioBuffer<float> block (numChannels, sessionBlockSize);
        juce::MidiBuffer noMidi;

        while (! threadShouldExit())
        {
            fillFromLoop (block);
            plugin.processBlock (block, noMidi);
            ++blocksProcessed;
            wait (blockMilliseconds);
        }
    }

    void fillFromLoop (juce::AudioBuffer<float>& block)
    {
        for (int i = 0; i < block.getNumSamples(); ++i, loopPosition = (loopPosition + 1) % loop.getNumSamples())
            for (int channel = 0; channel < block.getNumChannels(); ++channel)
                block.setSample (channel, i, loop.getSample (channel % loop.getNumChannels(), loopPosition));
    }

    juce::AudioPluginInstance& plugin;
    const juce::AudioBuffer<float> loop;
    int loopPosition = 0;
    std::atomic<int> blocksProcessed { 0 };
};

//==============================================================================
/** A top-level window that is always the size of the editor inside it. */
class EditorWindow : public juce::Component,
                     private juce::ComponentListener
{
public:
    explicit EditorWindow (juce::AudioProcessorEditor& editorToShow) : editor (editorToShow)
    {
        setOpaque (true);
        addAndMakeVisible (editor);
        editor.addComponentListener (this);
        fitToEditor();

        // At the screen's corner, so that the whole window can be captured.
        setTopLeftPosition (0, 0);
        addToDesktop (juce::ComponentPeer::windowAppearsOnTaskbar);
        setVisible (true);
    }

    ~EditorWindow() override
    {
        editor.removeComponentListener (this);
    }

    unsigned long getNativeWindow() const
    {
        return reinterpret_cast<unsigned long> (getPeer()->getNativeHandle());
    }

    void paint (juce::Graphics& g) override
    {
        g.fillAll (juce::Colours::black);
    }

private:
    void componentMovedOrResized (juce::Component&, bool, bool wasResized) override
    {
        if (wasResized)
            fitToEditor();
    }

    void fitToEditor()
    {
        editor.setTopLeftPosition (0, 0);
        setSize (editor.getWidth(), editor.getHeight());
    }

    juce::AudioProcessorEditor& editor;
};

/** The hosted plug-in's editor, open in a window of its own. Closing deletes the
    editor before the window, so the plug-in's view is detached from a window that
    still exists.
*/
class OpenEditor
{
public:
    explicit OpenEditor (juce::AudioPluginInstance& plugin)
        : editor (plugin.createEditorIfNeeded())
    {
        if (editor == nullptr)
            throw HostError ("the plug-in has no editor");

        window = std::make_unique<EditorWindow> (*editor);
    }

    ~OpenEditor()
    {
        editor.reset();
        window.reset();
    }

    juce::Point<int> getSize() const             { return { editor->getWidth(), editor->getHeight() }; }
    juce::AudioProcessorEditor& get()             { return *editor; }
    void resizeTo (juce::Point<int> size)        { editor->setSize (size.x, size.y); }
    unsigned long getNativeWindow() const        { return window->getNativeWindow(); }

private:
    std::unique_ptr<juce::AudioProcessorEditor> editor;
    std::unique_ptr<EditorWindow> window;
};

//==============================================================================
/** The sizes the plug-in's view accepts. A VST3 view is asked through
    IPlugView::canResize and checkSizeConstraint.

    JUCE's hosting keeps the view it embeds to itself, so the questions go to a
    second view of the same plug-in class, from an instance made through the raw
    interfaces and never attached. JUCE's VST3 wrapper builds its editor, and so its
    size constraints, when the view is created. Ask while the hosted editor is open:
    the plug-in then runs its messages on this thread, the one the view is made on.
*/
struct ViewSizes
{
    bool resizable = false;
    juce::Point<int> minimum, maximum;
    std::optional<juce::Point<int>> requested;
};

ViewSizes askVst3ViewSizes (const juce::File& bundle, std::optional<juce::Point<int>> request)
{
    const PluginModule module (bundle);
    const RawPlugin plugin (module.getFactory());
    const auto view = Steinberg::owned (plugin.getController().createView (Steinberg::Vst::ViewType::kEditor));

    if (view == nullptr)
        throw HostError ("the plug-in's controller creates no editor view");

    const auto constrain = [&view] (juce::Point<int> size)
    {
        Steinberg::ViewRect rect { 0, 0, size.x, size.y };
        view->checkSizeConstraint (&rect);
        return juce::Point<int> { rect.getWidth(), rect.getHeight() };
    };

    ViewSizes sizes;
    sizes.resizable = view->canResize() == Steinberg::kResultTrue;
    sizes.minimum = constrain ({ 1, 1 });
    sizes.maximum = constrain ({ unlimitedSide, unlimitedSide });

    if (request.has_value())
        sizes.requested = constrain (*request);

    return sizes;
}

/** For formats whose view our host cannot reach (LV2), the sizes the hosted editor
    itself allows. JUCE's LV2 hosting sets no limits of its own, and cannot learn
    the plug-in UI's: then the editor's own size is the only one known.
*/
ViewSizes askHostedEditorSizes (juce::AudioProcessorEditor& editor, std::optional<juce::Point<int>> request)
{
    ViewSizes sizes;
    sizes.resizable = editor.isResizable();
    sizes.minimum = sizes.maximum = { editor.getWidth(), editor.getHeight() };

    const auto* constrainer = editor.getConstrainer();
    const auto hasLimits = constrainer != nullptr && constrainer->getMinimumWidth() > 0 && constrainer->getMinimumHeight() > 0
                        && constrainer->getMaximumWidth() < unlimitedSide && constrainer->getMaximumHeight() < unlimitedSide;

    if (sizes.resizable && hasLimits)
    {
        sizes.minimum = { constrainer->getMinimumWidth(), constrainer->getMinimumHeight() };
        sizes.maximum = { constrainer->getMaximumWidth(), constrainer->getMaximumHeight() };
    }

    if (request.has_value())
        sizes.requested = juce::Point<int> { juce::jlimit (sizes.minimum.x, sizes.maximum.x, request->x),
                                             juce::jlimit (sizes.minimum.y, sizes.maximum.y, request->y) };

    return sizes;
}

ViewSizes askViewSizes (const juce::File& bundle, OpenEditor& editor, std::optional<juce::Point<int>> request)
{
    return identifyBundle (bundle) == BundleFormat::lv2 ? askHostedEditorSizes (editor.get(), request)
                                                         : askVst3ViewSizes (bundle, request);
}

//==============================================================================
class EditorSession
{
public:
    EditorSession (const juce::File& bundleToOpen, const EditorOptions& optionsToUse, std::ostream& output)
        : bundle (bundleToOpen),
          options (optionsToUse),
          out (output),
          plugin (loadPluginInstance (bundle, sessionSampleRate, sessionBlockSize)),
          audio (*plugin)
    {
    }

    void run()
    {
        {
            OpenEditor editor (*plugin);
            runMessageLoop (paintMilliseconds);

            const auto sizes = askViewSizes (bundle, editor, options.size);
            writeLine (out, "editor.resizable", sizes.resizable ? "yes" : "no");
            writeLine (out, "editor.openedAt", describeSize (editor.getSize()));

            if (sizes.requested.has_value())
                resize (editor, *sizes.requested);

            capture (editor, "main", options.png);

            if (options.cycle)
            {
                writeLine (out, "editor.minimum", describeSize (sizes.minimum));
                writeLine (out, "editor.maximum", describeSize (sizes.maximum));

                resize (editor, sizes.minimum);
                capture (editor, "min", siblingPng (options.png, "-min"));
                resize (editor, sizes.maximum);
                capture (editor, "max", siblingPng (options.png, "-max"));
            }
        }

        runMessageLoop (settleMilliseconds);

        if (options.cycle)
        {
            {
                OpenEditor editor (*plugin);
                runMessageLoop (paintMilliseconds);
                capture (editor, "reopen", siblingPng (options.png, "-reopen"));
            }

            runMessageLoop (settleMilliseconds);
        }

        writeLine (out, "audio.blocks", juce::String (audio.getBlocksProcessed()));
        writeLine (out, "x.errors", juce::String (getXErrorCount()));
    }

private:
    void resize (OpenEditor& editor, juce::Point<int> size)
    {
        editor.resizeTo (size);
        runMessageLoop (settleMilliseconds);
    }

    void capture (const OpenEditor& editor, const juce::String& name, const juce::File& file)
    {
        captureWindow (capturer, editor.getNativeWindow(), name, file, out);
    }

    const juce::File bundle;
    const EditorOptions options;
    std::ostream& out;

    const WindowCapture capturer;   // first, so that a missing X server is reported before anything loads
    std::unique_ptr<juce::AudioPluginInstance> plugin;
    BackgroundAudio audio;
};

//==============================================================================
/** The view made through the raw VST3 interfaces and then given a size it was not
    asked about.
*/
class ForcedSizeSession
{
public:
    ForcedSizeSession (const juce::File& bundle, const EditorOptions& optionsToUse, std::ostream& output)
        : options (optionsToUse),
          out (output),
          module (bundle),
          plugin (module.getFactory())
    {
    }

    void run()
    {
        {
            RawEditorView view (plugin);
            runMessageLoop (paintMilliseconds);
            writeLine (out, "editor.openedAt", describeSize (view.getSize()));
            captureWindow (capturer, view.getNativeWindow(), "open", siblingPng (options.png, "-open"), out);

            view.forceSize (*options.forcedSize);
            runMessageLoop (settleMilliseconds);
            writeLine (out, "editor.forcedTo", describeSize (view.getSize()));
            captureWindow (capturer, view.getNativeWindow(), "main", options.png, out);

            if (options.drag.has_value())
            {
                view.dragMouse (options.drag->from, options.drag->to);
                runMessageLoop (settleMilliseconds);
            }
        }

        runMessageLoop (settleMilliseconds);
        writeParameterValues (plugin, out);
        writeLine (out, "x.errors", juce::String (getXErrorCount()));
    }

private:
    const EditorOptions options;
    std::ostream& out;

    const WindowCapture capturer;   // first, so that a missing X server is reported before anything loads
    const PluginModule module;
    RawPlugin plugin;
};
//==============================================================================
/** The LV2 UI, embedded the way JUCE's LV2 hosting embeds it, and then given a size
    it was not asked about: the hosted editor takes the size and hands it to the UI
    through its resize interface, as hosts that ignore the UI's shape do. What the
    plug-in then holds is read from the state it saves, since JUCE's LV2 hosting
    learns of changes made in the plug-in's own window only with the audio.
*/
class HostedForcedSizeSession
{
public:
    HostedForcedSizeSession (const juce::File& bundle, const EditorOptions& optionsToUse, std::ostream& output)
        : options (optionsToUse),
          out (output),
          plugin (loadLv2Instance (bundle, sessionSampleRate, sessionBlockSize))
    {
    }

    void run()
    {
        {
            OpenEditor editor (*plugin);
            runMessageLoop (paintMilliseconds);
            writeLine (out, "editor.openedAt", describeSize (editor.getSize()));
            captureWindow (capturer, editor.getNativeWindow(), "open", siblingPng (options.png, "-open"), out);

            // The UI's own window follows the hosted editor's asynchronously, and can
            // miss a single change: the size is given twice, a pixel apart.
            editor.resizeTo (*options.forcedSize + juce::Point<int> (1, 1));
            runMessageLoop (settleMilliseconds);
            editor.resizeTo (*options.forcedSize);
            runMessageLoop (paintMilliseconds);
            writeLine (out, "editor.forcedTo", describeSize (editor.getSize()));
            captureWindow (capturer, editor.getNativeWindow(), "main", options.png, out);

            if (options.drag.has_value())
            {
                dragMouseInWindow (editor.getNativeWindow(), options.drag->from, options.drag->to);
                runMessageLoop (settleMilliseconds);
            }
        }

        runMessageLoop (settleMilliseconds);
        writeValuesThePluginHolds();
        writeLine (out, "x.errors", juce::String (getXErrorCount()));
    }

private:
    void writeValuesThePluginHolds()
    {
        juce::MemoryBlock state;
        plugin->getStateInformation (state);
        const auto values = valuesInState (processorStateIn (state));

        if (! values.has_value())
            throw HostError ("the plug-in saved no state of its own");

        const std::pair<const char*, double> titlesAndValues[] { { "Amount", values->amount },
                                                                 { "Frequency", values->frequency },
                                                                 { "Pinch", values->pinch } };

        for (size_t i = 0; i < std::size (titlesAndValues); ++i)
        {
            const auto prefix = "parameter." + juce::String (i) + ".";
            writeLine (out, prefix + "title", titlesAndValues[i].first);
            writeLine (out, prefix + "value", formatNormalised (titlesAndValues[i].second));
        }
    }

    const EditorOptions options;
    std::ostream& out;

    const WindowCapture capturer;   // first, so that a missing X server is reported before anything loads
    std::unique_ptr<juce::AudioPluginInstance> plugin;
};
} // namespace

void runEditorSession (const juce::File& bundle, const EditorOptions& options, std::ostream& out)
{
    if (! options.forcedSize.has_value())
        EditorSession (bundle, options, out).run();
    else if (identifyBundle (bundle) == BundleFormat::lv2)
        HostedForcedSizeSession (bundle, options, out).run();
    else
        ForcedSizeSession (bundle, options, out).run();
}
} // namespace orvalen::host
