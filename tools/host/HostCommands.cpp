/*
 * Parses the orvalen-host command line and runs one of the six commands in the table: info,
 * render, state, response, generate and editor. runHostCommand answers --help itself and looks the
 * first argument up in the table. It then starts JUCE's GUI support and hands the remaining
 * arguments, the command's synopsis and both streams to that command's run function. Each run
 * function checks its options through ParsedArguments and resolves paths against the working
 * directory; info and state pick the LV2 or VST3 path by identifyBundle. Any std::exception thrown
 * on the way becomes one error line and exit code 1.
 */
#include "HostCommands.h"

#include "ArgumentParsing.h"
#include "AudioFiles.h"
#include "BatchRender.h"
#include "DemoSignal.h"
#include "EditorSession.h"
#include "HostError.h"
#include "HostedPluginReport.h"
#include "Lv2Plugin.h"
#include "Interruption.h"
#include "OfflineRender.h"
#include "PluginBundle.h"
#include "PluginReport.h"
#include "Presets.h"
#include "ResponseCommand.h"
#include "Vst3Text.h"

#include <juce_events/juce_events.h>

#include <unistd.h>

namespace orvalen::host
{
namespace
{
// Block size for the instances that info and the LV2 state path create, and the default for
// render's --block.
constexpr int defaultBlockSize = 512;
constexpr double hostSampleRate = 48000.0;   // unless --rate says otherwise; render prepares at each file's own rate
// Upper bound of --rate for both render and generate; parseInteger rejects anything outside
// 1..1000000.
constexpr int highestSampleRate = 1000000;
// The demo defaults are kept as text so that, when an option is absent, they pass through the same
// parse and range checks as a value the user typed.
constexpr auto defaultDemoSeconds = "4";
constexpr auto defaultDemoRate = "48000";
constexpr auto defaultDemoChannels = "2";
// An hour caps --seconds; the lower bound, 0.001 s, is given in runGenerate.
constexpr double longestDemoSeconds = 3600.0;
// Caps each side of --size and --force-size and every --drag coordinate.
constexpr int largestEditorSide = 16384;

// A relative path is taken against the current working directory, while getChildFile keeps an
// absolute path as it is.
juce::File fileFromArgument (const juce::String& path)
{
    return juce::File::getCurrentWorkingDirectory().getChildFile (path);
}

/** A --preset's values first (if given), then each --set. */
std::vector<ParameterSetting> parseSettings (const ParsedArguments& arguments)
{
    std::vector<ParameterSetting> settings;

    // Starting from the preset's list puts every --set after the preset values in the returned
    // order.
    if (arguments.has ("--preset"))
        settings = settingsOf (resolvePreset (arguments.getValue ("--preset")));

    for (const auto& text : arguments.getValues ("--set"))
        settings.push_back (parseParameterSetting (text));

    return settings;
}

// Maps each setting's key onto a VST3 parameter ID. The ID/title pairs from describeParameters
// form the table that findParameter searches, and its result indexes back into that same table.
// The changes keep the order of the settings.
std::vector<ParameterChange> resolveSettings (const RawPlugin& plugin, const std::vector<ParameterSetting>& settings)
{
    std::vector<ParameterName> names;

    for (const auto& parameter : plugin.describeParameters())
        names.push_back ({ parameter.id, parameter.title });

    std::vector<ParameterChange> changes;

    for (const auto& setting : settings)
        changes.push_back ({ names[findParameter (names, setting.key)].vst3Id, setting.value });

    return changes;
}

//==============================================================================
void runInfo (const juce::StringArray& arguments, const juce::String& synopsis, std::ostream& out, std::ostream&)
{
    // The trailing 1, 1 admit exactly one positional argument, the bundle, and no options.
    const ParsedArguments parsed (arguments, synopsis, {}, 1, 1);
    const auto bundle = fileFromArgument (parsed.getPositional()[0]);

    // An LV2 bundle goes through JUCE's hosting and its report; anything else is opened as a VST3
    // module and reported through the raw interfaces.
    if (identifyBundle (bundle) == BundleFormat::lv2)
    {
        writeHostedPluginReport (*loadLv2Instance (bundle, hostSampleRate, defaultBlockSize), out);
        return;
    }

    PluginModule module (bundle);
    writePluginReport (module, out);
}

void runRender (const juce::StringArray& arguments, const juce::String& synopsis, std::ostream&, std::ostream& err)
{
    // At least two positionals (bundle and one input) and no upper bound, so batch mode can take
    // any number of inputs; --set may be repeated.
    const ParsedArguments parsed (arguments, synopsis,
                                  { { "--set", true, true }, { "--preset" }, { "--block" }, { "--rate" }, { "--out-dir" }, { "--quiet", false } },
                                  2, std::numeric_limits<int>::max());
    const auto batch = parsed.has ("--out-dir");

    // Without --out-dir the form is exactly BUNDLE IN OUT, so the count is narrowed to three.
    if (! batch)
        parsed.expectPositional (3, 3);

    const auto& positional = parsed.getPositional();
    const auto bundle = fileFromArgument (positional[0]);
    // Only used in batch mode, where --out-dir is present.
    const auto outputFolder = fileFromArgument (parsed.getValue ("--out-dir"));

    // A path that exists as a file gives "not a folder", a path that does not exist gives "no such
    // folder".
    if (batch && ! outputFolder.isDirectory())
        throw HostError ((outputFolder.exists() ? "not a folder: " : "no such folder: ") + outputFolder.getFullPathName());

    RenderOptions options;
    // The default enters as text so that it and a user's value share the same check of 1..INT_MAX.
    options.blockSize = parseInteger (parsed.getValue ("--block", juce::String (defaultBlockSize)), "--block",
                                      1, std::numeric_limits<int>::max());

    // Left unset, sampleRate stays empty, and the render runs at each file's own rate.
    if (parsed.has ("--rate"))
        options.sampleRate = parseInteger (parsed.getValue ("--rate"), "--rate", 1, highestSampleRate);

    // The progress line appears only when stderr is a terminal, so redirecting stderr silences it
    // just as --quiet does.
    options.showProgress = ! parsed.has ("--quiet") && isatty (STDERR_FILENO) != 0;
    const auto settings = parseSettings (parsed);

    // Set up before the plug-in loads and kept for the whole render, so Ctrl-C or SIGTERM during
    // processing becomes an Interrupted exception instead of ending the process outright.
    const InterruptionCatcher interruptions;
    // The plug-in must be created at some rate before any file is read: --rate if given, otherwise
    // 48000.
    const auto creationRate = options.sampleRate.value_or (hostSampleRate);
    const auto plugin = loadPluginInstance (bundle, creationRate, options.blockSize);
    // Settings are applied once, before the first file, so every file of a batch sees the same
    // values.
    applyParameterSettings (*plugin, settings, creationRate);

    if (! batch)
    {
        const RenderJob job { fileFromArgument (positional[1]), fileFromArgument (positional[2]) };
        renderFile (*plugin, job, options, err, job.input.getFileName());
        return;
    }

    juce::Array<juce::File> inputs;

    // Index 0 is the bundle, so the inputs start at 1.
    for (int i = 1; i < positional.size(); ++i)
        inputs.add (fileFromArgument (positional[i]));

    // The failure count decides the outcome: e.g. 2 failures among 5 inputs throw "2 of 5 files
    // failed", which runHostCommand turns into exit code 1.
    if (const auto failures = renderBatch (*plugin, inputs, outputFolder, options, err); failures > 0)
        throw HostError (juce::String (failures) + " of " + juce::String (inputs.size()) + " files failed");
}

/** The state command through JUCE's LV2 hosting, whose state is the Turtle text
    that LV2 hosts store.
*/
void runLv2State (const juce::File& bundle, const std::optional<juce::MemoryBlock>& stateToLoad,
                  const std::vector<ParameterSetting>& settings, const ParsedArguments& parsed, std::ostream& out)
{
    // Created at the fixed 48000 Hz and 512-sample block; this path processes no audio.
    const auto plugin = loadLv2Instance (bundle, hostSampleRate, defaultBlockSize);

    // The loaded state comes before the --set values, so those values override what was loaded.
    if (stateToLoad.has_value())
    {
        plugin->setStateInformation (stateToLoad->getData(), static_cast<int> (stateToLoad->getSize()));
        writeLine (out, "setState", "done");
    }

    applyParameterSettings (*plugin, settings, hostSampleRate);
    writeHostedParameterValues (*plugin, out);

    // The state is read after the settings were applied, so a saved file includes any --set
    // changes.
    if (parsed.has ("--save"))
    {
        const auto file = fileFromArgument (parsed.getValue ("--save"));
        juce::MemoryBlock state;
        plugin->getStateInformation (state);
        writeBinaryFile (file, state);
        writeLine (out, "saved", file.getFullPathName() + " (" + juce::String (state.getSize()) + " bytes)");
    }
}

void runState (const juce::StringArray& arguments, const juce::String& synopsis, std::ostream& out, std::ostream&)
{
    // The parser treats both --load and --save as optional, hence the check below that at least
    // one is present.
    const ParsedArguments parsed (arguments, synopsis, { { "--load" }, { "--save" }, { "--set", true, true } }, 1, 1);

    if (! parsed.has ("--load") && ! parsed.has ("--save"))
        throw HostError ("state needs --load FILE, --save FILE or both");

    const auto settings = parseSettings (parsed);
    const auto bundle = fileFromArgument (parsed.getPositional()[0]);
    const auto format = identifyBundle (bundle);
    // The state file is read before any plug-in is loaded.
    const auto stateToLoad = parsed.has ("--load") ? std::optional (readBinaryFile (fileFromArgument (parsed.getValue ("--load"))))
                                                   : std::nullopt;

    // The bytes must match the bundle: LV2 Turtle text naming the plug-in for an LV2 bundle,
    // anything else for VST3. E.g. VST3 bytes given with an LV2 bundle produce "... is not an LV2
    // state of ORVALEN: load it with the plug-in's VST3 bundle".
    if (stateToLoad.has_value() && isLv2State (*stateToLoad) != (format == BundleFormat::lv2))
        throw HostError (juce::String ("the state in ") + parsed.getValue ("--load") + " is "
                         + (format == BundleFormat::lv2 ? "not an LV2 state of ORVALEN" : "an LV2 state")
                         + ": load it with the plug-in's " + (format == BundleFormat::lv2 ? "VST3" : "LV2") + " bundle");

    if (format == BundleFormat::lv2)
    {
        runLv2State (bundle, stateToLoad, settings, parsed, out);
        return;
    }

    // Declared before the plug-in built from its factory, so the module is destroyed after it.
    PluginModule module (bundle);
    RawPlugin plugin (module.getFactory());
    const auto changes = resolveSettings (plugin, settings);

    // The load's outcome is written as a setState line; the --set changes follow it, so they take
    // precedence over the loaded state.
    if (stateToLoad.has_value())
        writeLine (out, "setState", describeResult (plugin.loadState (*stateToLoad)));

    if (! changes.empty())
        plugin.setParameters (changes);

    writeParameterValues (plugin, out);

    if (parsed.has ("--save"))
    {
        const auto file = fileFromArgument (parsed.getValue ("--save"));
        const auto state = plugin.saveState();
        writeBinaryFile (file, state);
        writeLine (out, "saved", file.getFullPathName() + " (" + juce::String (state.getSize()) + " bytes)");
    }
}

void runGenerate (const juce::StringArray& arguments, const juce::String& synopsis, std::ostream&, std::ostream&)
{
    const ParsedArguments parsed (arguments, synopsis, { { "--seconds" }, { "--rate" }, { "--channels" } }, 1, 1);
    // S may be fractional (0.001 to 3600 s), R runs from 1 to 1000000, and only mono or stereo is
    // allowed.
    const auto seconds = parseNumber (parsed.getValue ("--seconds", defaultDemoSeconds), "--seconds", 0.001, longestDemoSeconds);
    const auto sampleRate = parseInteger (parsed.getValue ("--rate", defaultDemoRate), "--rate", 1, highestSampleRate);
    const auto channels = parseInteger (parsed.getValue ("--channels", defaultDemoChannels), "--channels", 1, 2);

    // The whole signal is generated in memory at the chosen rate and channel count, then written
    // as one WAV file.
    writeWavFile (fileFromArgument (parsed.getPositional()[0]), generateDemoSignal (sampleRate, channels, seconds), sampleRate);
}

/** "X1,Y1,X2,Y2": a drag from (X1, Y1) to (X2, Y2). */
MouseDrag parseDrag (const juce::String& text)
{
    // Splits on commas only; e.g. "10,20,300,20" drags from (10, 20) to (300, 20).
    const auto fields = juce::StringArray::fromTokens (text, ",", {});

    if (fields.size() != 4)
        throw HostError ("--drag must be X1,Y1,X2,Y2, not '" + text + "'");

    // Each coordinate must lie in 0..16384, the same limit as the editor sizes, and errors name
    // --drag.
    const auto coordinate = [&fields] (int index) { return parseInteger (fields[index], "--drag", 0, largestEditorSide); };
    return { { coordinate (0), coordinate (1) }, { coordinate (2), coordinate (3) } };
}

void runEditor (const juce::StringArray& arguments, const juce::String& synopsis, std::ostream& out, std::ostream&)
{
    const ParsedArguments parsed (arguments, synopsis, { { "--png" }, { "--size" }, { "--cycle", false }, { "--force-size" }, { "--drag" } }, 1, 1);

    if (! parsed.has ("--png"))
        throw HostError ("editor needs --png FILE");

    // Conflicting combinations are rejected before anything is loaded, so a bad command line never
    // opens a window.
    if (parsed.has ("--force-size") && (parsed.has ("--size") || parsed.has ("--cycle")))
        throw HostError ("--force-size goes without --size and --cycle");

    // The drag happens in the window that --force-size opens, so it is refused without that
    // option.
    if (parsed.has ("--drag") && ! parsed.has ("--force-size"))
        throw HostError ("--drag needs --force-size");

    EditorOptions options;
    options.png = fileFromArgument (parsed.getValue ("--png"));
    options.cycle = parsed.has ("--cycle");

    if (parsed.has ("--size"))
        options.size = parseSize (parsed.getValue ("--size"), "--size", largestEditorSide);

    if (parsed.has ("--force-size"))
        options.forcedSize = parseSize (parsed.getValue ("--force-size"), "--force-size", largestEditorSide);

    if (parsed.has ("--drag"))
        options.drag = parseDrag (parsed.getValue ("--drag"));

    runEditorSession (fileFromArgument (parsed.getPositional()[0]), options, out);
}

// One command: name is matched against the first argument, synopsis is shown by --help and passed
// to run, and description is the help text, whose embedded newlines separate its lines.
struct Command
{
    const char* name;
    const char* synopsis;
    const char* description;
    void (*run) (const juce::StringArray& arguments, const juce::String& synopsis, std::ostream& out, std::ostream& err);
};

// This order is the order --help lists the commands in; a new command needs an entry here with a
// run function of the same signature.
const Command commands[] {
    { "info", "info BUNDLE",
      "what a host sees: for a VST3 bundle the factory, classes, buses, parameters and\n"
      "programs; for an LV2 bundle the plug-in, buses, parameters and programs",
      runInfo },
    { "render", "render BUNDLE (IN OUT | IN... --out-dir DIR) [--preset NAME|FILE] [--set ID=VALUE]... [--block N] [--rate R] [--quiet]",
      "mono or stereo WAV, AIFF or FLAC files through the plug-in, streamed block by block;\n"
      "OUT's extension names its format: .wav and .aif/.aiff hold 32-bit float,\n"
      ".flac holds 24-bit integers (FLAC cannot hold float: peaks above full scale are clipped);\n"
      "with --out-dir, each IN goes to DIR under its own name; a file that fails is\n"
      "reported and skipped, and the exit status is then 1;\n"
      "a factory preset's NAME or a .vstpreset FILE sets all three values, then any --set;\n"
      "ID is a VST3 parameter ID, the plug-in's own ID or the title, VALUE 0..1;\n"
      "R (default: each file's) is the rate the plug-in runs at, nothing is resampled;\n"
      "a progress line shows on a terminal, unless --quiet",
      runRender },
    { "state", "state BUNDLE [--load FILE] [--set ID=VALUE]... [--save FILE]",
      "loads and/or saves the state a host stores (VST3: the component's bytes;\n"
      "LV2: Turtle text), and prints every parameter",
      runState },
    { "response", "response [--preset NAME|FILE]... [--set ID=VALUE]... [--rate R] [--csv FILE] [--png FILE]",
      "the phase and group delay from 20 Hz to 20 kHz (below half of R, default 48000)\n"
      "of each preset (with any --set on top), or of the three values --set gives;\n"
      "prints the sections, centre frequency, Q and group delay at the centre",
      runResponse },
    { "generate", "generate OUT.wav [--seconds S] [--rate R] [--channels 1|2]",
      "a demo signal: drum hits over a sustained chord, peaking at -3 dBFS",
      runGenerate },
    { "editor", "editor BUNDLE --png FILE [--size WxH] [--cycle] [--force-size WxH] [--drag X1,Y1,X2,Y2]",
      "opens the editor (needs an X server, e.g. xvfb-run -a) and captures it;\n"
      "--cycle also captures FILE-min.png, FILE-max.png and FILE-reopen.png;\n"
      "--force-size opens the view (VST3: the raw view; LV2: the UI through JUCE's\n"
      "LV2 hosting), captures FILE-open.png, then gives it WxH without asking whether\n"
      "it accepts it, as hosts that ignore its constraints do;\n"
      "--drag then drags the mouse in the window and the parameters are printed",
      runEditor }
};

// Each synopsis is indented two spaces and its description six, with the same six-space indent
// added after every embedded newline, so that multi-line descriptions stay aligned.
juce::String describeUsage()
{
    juce::String usage ("usage: orvalen-host COMMAND ...\n");

    for (const auto& command : commands)
        usage << "  " << command.synopsis << "\n      "
              << juce::String (command.description).replace ("\n", "\n      ") << "\n";

    return usage;
}

// An exact, case-sensitive match on the name; an unknown name throws, which becomes exit code 1.
const Command& findCommand (const juce::String& name)
{
    for (const auto& command : commands)
        if (name == command.name)
            return command;

    throw HostError ("unknown command '" + name + "' (see orvalen-host --help)");
}
} // namespace

int runHostCommand (const juce::StringArray& arguments, std::ostream& out, std::ostream& err)
{
    // Help is recognised only as the sole argument; with a command in front, --help is passed on
    // to that command's parser.
    if (arguments.size() == 1 && (arguments[0] == "--help" || arguments[0] == "-h"))
    {
        out << describeUsage();
        return 0;
    }

    try
    {
        // An empty command line is an error rather than a request for the usage text.
        if (arguments.isEmpty())
            throw HostError ("missing command (see orvalen-host --help)");

        // Looked up before JUCE is initialised, so a mistyped command fails without starting JUCE.
        const auto& command = findCommand (arguments[0]);

        // JUCE's hosting and windows need JUCE's message manager; this thread runs it.
        const juce::ScopedJuceInitialiser_GUI juceLibrary;
        // The command name is dropped, so each run function sees only its own arguments.
        command.run (juce::StringArray (arguments.begin() + 1, arguments.size() - 1), command.synopsis, out, err);
        // Flushed so buffered results are written out before the success code is returned.
        out.flush();
        return 0;
    }
    catch (const std::exception& e)
    {
        // Every failure, HostError or any other std::exception, ends as one line prefixed with the
        // program name. Unwinding has already destroyed the JUCE initialiser by the time this
        // runs.
        err << "orvalen-host: " << e.what() << std::endl;
        return 1;
    }
}
} // namespace orvalen::host
