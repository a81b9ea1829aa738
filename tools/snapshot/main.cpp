// vembrik-snapshot: renders the real window of a real processor to a PNG, after
// running optional audio through it with the window open, so the scope, the
// meters and the flashes show the end of that audio as a user would see it.
#include "HostLikeXErrors.h"
#include "OfflineHost.h"
#include "ParameterArguments.h"
#include "core/PluginProcessor.h"
#include "core/UiSettings.h"
#include "editor/PluginEditor.h"
#include "samples/SampleFiles.h"

#include <juce_events/juce_events.h>

using namespace vembrik;
using namespace vembrik::render;

namespace
{
    // Exit status for every failure reported through fail, including read, encode and write
    // errors, not only bad arguments.
    constexpr int exitBadInput = 2;
    // At 48000 Hz one tick is 768 samples of audio; at 44100 Hz it is 705.6, kept fractional by
    // the double arithmetic in playThrough.
    constexpr double tickSeconds = 0.016;      // the window's refresh interval
    // At 16 ms per tick, 90 ticks simulate 1.44 s, which outlasts the one-second tooltip rest that
    // the settle loop in run waits for.
    constexpr int settleTicks = 90;            // enough for every fade to finish

    // Prints the prefixed message and ends the process at once with exitBadInput; std::_Exit runs
    // no destructors or atexit handlers, so the explicit fflush is what makes sure the message
    // reaches stderr.
    [[noreturn]] void fail (const juce::String& message)
    {
        std::fprintf (stderr, "vembrik-snapshot: %s\n", message.toRawUTF8());
        std::fflush (stderr);
        std::_Exit (exitBadInput);
    }

    // Goes to stdout; shown for --help, which then exits 0, and before the failure for a wrong
    // number of positional arguments.
    void printUsage()
    {
        std::printf ("usage: vembrik-snapshot [options] OUT.png\n"
                     "  --scale 100|150|200   interface scale (default 100)\n"
                     "  --input IN.wav        audio processed block by block with the window open\n"
                     "  --sample FILE         a sample file (repeatable; sorted like a BIN load)\n"
                     "  --samples DIR         every supported sample file in DIR\n"
                     "  --state FILE          restore a saved state block first\n"
                     "  --set ID=VALUE        a parameter by identifier and plain value (repeatable)\n"
                     "  --open WHAT           open an overlay: info, link, scale or browser (repeatable)\n"
                     "  --browse DIR          the folder the open browser shows\n"
                     "  --bin FILE            a file staged in the open browser's BIN (repeatable)\n"
                     "  --other-instance NAME another instance in the process, listed by LINK (repeatable)\n"
                     "  --link-with NAME      link with that other instance (repeatable)\n"
                     "  --name NAME           this instance's name\n"
                     "  --hold-option         the pointer over the matrix with Option (Alt) held\n"
                     "  --tooltip ID          rest the pointer on a tooltip target until its bubble shows\n"
                     "  --no-background       paint without the background artwork\n");
    }

    // Filled only by parse; a default-constructed juce::File means "not given", and run tests for
    // that by comparing against juce::File(). preset is an index: 0, 1 or 2 for scale 100, 150 or
    // 200.
    struct Options
    {
        int preset = 0;
        juce::File input, state, output;
        juce::Array<juce::File> samples, binFiles;
        juce::File browseFolder;
        std::vector<std::pair<juce::String, float>> parameterValues;
        juce::StringArray overlays, otherInstances, linkWith;
        juce::String name, tooltip;
        bool noBackground = false, holdOption = false;
    };

    // Relative paths resolve against the working directory at parse time; an absolute path is kept
    // as given.
    juce::File argumentFile (const juce::String& path)
    {
        return juce::File::getCurrentWorkingDirectory().getChildFile (path);
    }

    // Walks the arguments once, left to right, and exits through fail on the first problem, so run
    // only ever receives checked options; single-value options given twice keep the last value,
    // while the repeatable ones accumulate.
    Options parse (const juce::StringArray& args)
    {
        Options o;
        juce::StringArray positional;
        for (int i = 0; i < args.size(); ++i)
        {
            const auto& a = args[i];
            // Consumes the next argument by advancing i itself, so the loop's own ++i then skips
            // past it: for "--scale 150 out.png", value() returns "150" with i at 1, and the next
            // pass reads "out.png".
            auto value = [&] () -> juce::String
            {
                if (i + 1 >= args.size())
                    fail (a + " needs a value");
                return args[++i];
            };

            // Handled the moment it is seen, so arguments after it are never checked.
            if (a == "--help" || a == "-h")        { printUsage(); std::exit (0); }
            else if (a == "--scale")
            {
                const auto v = value();
                if (v == "100") o.preset = 0;
                else if (v == "150") o.preset = 1;
                else if (v == "200") o.preset = 2;
                else fail ("--scale takes 100, 150 or 200, got \"" + v + "\"");
            }
            else if (a == "--input")                o.input = argumentFile (value());
            else if (a == "--sample")               o.samples.add (argumentFile (value()));
            else if (a == "--samples")
            {
                const auto folder = argumentFile (value());
                if (! folder.isDirectory())
                    fail ("no such folder: " + folder.getFullPathName());
                // Only files directly inside the folder are collected; they are sorted by path
                // before filtering, so the order of the added samples does not depend on the
                // directory listing.
                auto found = folder.findChildFiles (juce::File::findFiles, false);
                found.sort();
                for (const auto& f : found)
                    if (isSupportedSampleFile (f))
                        o.samples.add (f);
            }
            else if (a == "--state")                o.state = argumentFile (value());
            else if (a == "--set")
            {
                const auto setting = value();
                // Splits at the first '=' and trims both sides: "gain = -3" gives the id "gain"
                // and the number "-3".
                const auto id = setting.upToFirstOccurrenceOf ("=", false, false).trim();
                const auto number = setting.fromFirstOccurrenceOf ("=", false, false).trim();
                const auto plain = vembrik::render::readNumber (number);
                // The contains check is what catches a setting without '='; an empty id or a value
                // readNumber rejects also fails.
                if (! setting.contains ("=") || id.isEmpty() || ! plain)
                    fail ("--set needs ID=VALUE with a number, got \"" + setting + "\"");
                // Only recorded here; run applies each value after the editor exists, in the order
                // given.
                o.parameterValues.emplace_back (id, (float) *plain);
            }
            else if (a == "--open")
            {
                const auto what = value();
                // Only these four overlay names are accepted; a name repeated on the command line
                // has no extra effect, because run only asks whether the list contains it.
                if (what != "info" && what != "link" && what != "scale" && what != "browser")
                    fail ("--open takes info, link, scale or browser, got \"" + what + "\"");
                o.overlays.add (what);
            }
            else if (a == "--browse")
            {
                // Checked at once, so a bad folder fails even before the --open browser
                // requirement is checked.
                o.browseFolder = argumentFile (value());
                if (! o.browseFolder.isDirectory())
                    fail ("no such folder: " + o.browseFolder.getFullPathName());
            }
            else if (a == "--bin")
            {
                const auto file = argumentFile (value());
                if (! isSupportedSampleFile (file))
                    fail ("not a supported sample file: " + file.getFullPathName());
                o.binFiles.add (file);
            }
            else if (a == "--no-background")        o.noBackground = true;
            else if (a == "--other-instance")       o.otherInstances.add (value());
            else if (a == "--link-with")            o.linkWith.add (value());
            else if (a == "--name")                 o.name = value();
            else if (a == "--hold-option")          o.holdOption = true;
            else if (a == "--tooltip")              o.tooltip = value();
            else if (a.startsWith ("--"))           fail ("unknown option " + a);
            else                                    positional.add (a);
        }

        // Exactly one positional argument is allowed: none and two both fail.
        if (positional.size() != 1)
        {
            printUsage();
            fail ("needs one OUT.png");
        }
        // Checked after the loop, so --open browser may come before or after --browse and --bin.
        if ((o.browseFolder != juce::File() || ! o.binFiles.isEmpty()) && ! o.overlays.contains ("browser"))
            fail ("--browse and --bin need --open browser");
        o.output = argumentFile (positional[0]);
        if (! o.output.hasFileExtension ("png"))
            fail ("the output must be a .png file: " + o.output.getFullPathName());
        return o;
    }

    // Plays the input through the instance with the window open, one refresh
    // tick per 16 ms of audio, as a session would.
    void playThrough (OfflineInstance& instance, NewProjectAudioProcessorEditor& editor, const DecodedAudio& audio)
    {
        // The decoded samples are handed to the instance, which then reports totalSamples for the
        // loop below.
        instance.begin (&audio.samples, nullptr);
        const auto samplesPerTick = tickSeconds * audio.sampleRate;
        auto nextTick = samplesPerTick;
        // Steps through the audio in the instance's block size; the last block is shortened to
        // what remains.
        for (int64_t start = 0; start < instance.totalSamples(); start += instance.getBlockSize())
        {
            const auto n = (int) std::min ((int64_t) instance.getBlockSize(), instance.totalSamples() - start);
            instance.renderBlock (start, n);
            // Runs every tick whose time falls at or before the end of the block just rendered.
            // With 512-sample blocks at 48 kHz, the ticks at 768 and 1536 fire after the blocks
            // ending at 1024 and 1536, and the block ending at 2048 fires none. A block longer
            // than one tick fires several ticks in a row.
            while ((double) (start + n) >= nextTick)
            {
                editor.runRefreshTick();
                nextTick += samplesPerTick;
            }
        }
    }

    // A point inside the tooltip target with this id, searched on a grid.
    std::optional<juce::Point<int>> pointOfTooltip (const NewProjectAudioProcessorEditor& editor, const juce::String& id)
    {
        // Probes only odd coordinates, every second pixel in both directions, and returns on the
        // first match in row order. It returns the centre of that target's bounds rather than the
        // probed point.
        for (int y = 1; y < editor.getHeight(); y += 2)
            for (int x = 1; x < editor.getWidth(); x += 2)
            {
                TooltipTarget target;
                if (editor.getTooltipForPoint ({ x, y }, target) && target.id == id)
                    return target.bounds.getCentre();
            }
        return {};
    }

    // The window with a call-out box beside it (the scale popup sits at the
    // window's corner, partly outside it).
    juce::Image compositeWithCallout (NewProjectAudioProcessorEditor& editor)
    {
        // The window at scale 1.0 with its children; this is the whole picture when no call-out is
        // open.
        auto window = editor.createComponentSnapshot (editor.getLocalBounds(), true, 1.0f);
        auto* box = editor.getScaleCallout();
        if (box == nullptr)
            return window;
        // The call-out's screen bounds are mapped into window coordinates, so they may be negative
        // or lie past the window's edges; the canvas is the union of both rectangles. With an
        // 800x600 window and a box at (700, -50, 200x100), the canvas is 900x650, the window is
        // drawn at (0, 50) and the box at (700, 0).
        const auto boxBounds = editor.getLocalArea (nullptr, box->getScreenBounds());
        const auto canvas = editor.getLocalBounds().getUnion (boxBounds);
        // Cleared to transparent, so canvas area covered by neither image stays transparent in the
        // PNG.
        juce::Image image (juce::Image::ARGB, canvas.getWidth(), canvas.getHeight(), true);
        juce::Graphics g (image);
        g.drawImageAt (window, -canvas.getX(), -canvas.getY());
        g.drawImageAt (box->createComponentSnapshot (box->getLocalBounds(), true, 1.0f),
                       boxBounds.getX() - canvas.getX(), boxBounds.getY() - canvas.getY());
        return image;
    }

    void writePng (const juce::Image& image, const juce::File& target)
    {
        // Encoding into memory first means a failed encode never touches the target; the bytes
        // then go to a temporary file that replaces the target only after it has been written in
        // full.
        juce::MemoryOutputStream png;
        if (! juce::PNGImageFormat().writeImageToStream (image, png))
            fail ("cannot encode the PNG");
        juce::TemporaryFile temporary (target);
        if (! temporary.getFile().replaceWithData (png.getData(), png.getDataSize())
            || ! temporary.overwriteTargetFileWithTemporary())
            fail ("cannot write " + target.getFullPathName());
    }

    // Opens the browser before pointing it at a folder and staging files, since both calls act on
    // the open browser.
    void openBrowser (NewProjectAudioProcessorEditor& editor, const Options& o)
    {
        auto& browser = editor.getSampleBrowser();
        browser.open();
        if (o.browseFolder != juce::File())
            browser.openSampleBrowserDirectory (o.browseFolder, false);
        if (! o.binFiles.isEmpty())
            browser.stageDroppedFiles (o.binFiles);
    }

    // The order of steps matters: other instances exist before link names are looked up, the state
    // is restored before samples, name and links are applied on top of it, the scale is stored
    // before the editor is built, and parameters follow the editor.
    int run (const Options& o)
    {
        std::optional<DecodedAudio> audio;
        if (o.input != juce::File())
        {
            audio = readAudioFile (o.input);
            if (! audio)
                fail ("cannot read the input " + o.input.getFullPathName());
        }

        // Without --input the instance runs at 48000 Hz with one channel; the block size is 512
        // samples either way.
        OfflineInstance instance (audio ? audio->sampleRate : 48000.0, audio ? audio->samples.getNumChannels() : 1, 0, 512);
        auto& processor = instance.processor;

        // Kept alive until run returns, so they stay listed as link candidates for as long as the
        // editor is open.
        std::vector<std::unique_ptr<NewProjectAudioProcessor>> others;
        for (const auto& otherName : o.otherInstances)
        {
            others.push_back (std::make_unique<NewProjectAudioProcessor> (&NewProjectAudioProcessorEditor::create));
            others.back()->getEditorConnection().setInstanceLinkName (otherName);
        }

        if (o.state != juce::File())
        {
            juce::MemoryBlock block;
            if (! o.state.loadFileAsData (block))
                fail ("cannot read the state " + o.state.getFullPathName());
            // Restored before --sample, --name and --link-with are applied, so those options take
            // effect over what the state contained.
            processor.setStateInformation (block.getData(), (int) block.getSize());
        }
        auto& connection = processor.getEditorConnection();
        // Attempted only when samples were given; a false result from loadSampleLayers ends the
        // run.
        if (! o.samples.isEmpty() && ! connection.loadSampleLayers (o.samples))
            fail ("no loadable sample file");
        if (o.name.isNotEmpty())
            connection.setInstanceLinkName (o.name);
        if (! o.linkWith.isEmpty())
        {
            std::vector<uint64_t> ids;
            // Each wanted name is searched in a fresh candidate list, and the first candidate with
            // that exact name wins; any unknown name fails the whole run.
            for (const auto& wanted : o.linkWith)
            {
                const auto candidates = connection.listLinkCandidates();
                const auto found = std::find_if (candidates.begin(), candidates.end(), [&] (const auto& c) { return c.name == wanted; });
                if (found == candidates.end())
                    fail ("no other instance named " + wanted);
                ids.push_back (found->id);
            }
            connection.setSelectedInstanceLinkIds (ids);
        }

        // The scale is the process's, not the user's: nothing is written to
        // the settings file.
        NewProjectAudioProcessor::getSharedUiScalePresetIndex().store (o.preset);

        // Destroyed explicitly near the end of run, while instance and others are still alive.
        auto editor = std::make_unique<NewProjectAudioProcessorEditor> (processor, processor.getEditorConnection());
        // The picture must not depend on where the display's real pointer
        // happens to be: it is away from the window unless an option puts it in.
        editor->setSimulatedPointer (NewProjectAudioProcessorEditor::SimulatedPointer { { -1, -1 }, {} });

        // After the window opened (it turns phase inversion off).
        for (const auto& [id, value] : o.parameterValues)
            if (! instance.setParameter (id, value))
                fail ("unknown parameter " + id);

        if (o.noBackground)
            editor->setBackgroundImage ({});

        if (audio)
            playThrough (instance, *editor, *audio);

        if (o.overlays.contains ("info"))
            editor->setInfoPanelOpen (true);
        if (o.overlays.contains ("link"))
            editor->toggleLinkChooser();
        if (o.overlays.contains ("scale"))
            editor->setUiScaleOverlayOpen();
        if (o.overlays.contains ("browser"))
            openBrowser (*editor, o);

        if (o.holdOption)
        {
            // The pointer sits one matrix height to the right of the matrix's left edge, at its
            // vertical centre: a matrix at (100, 200, 600x80) puts it at (180, 240), with Alt
            // held.
            const auto& matrix = editor->getLayout().matrixArea;
            editor->setSimulatedPointer (NewProjectAudioProcessorEditor::SimulatedPointer {
                { matrix.getX() + matrix.getHeight(), matrix.getCentreY() }, juce::ModifierKeys::altModifier });
        }
        if (o.tooltip.isNotEmpty())
        {
            // Searched after the overlays open, so it sees the window as it will be drawn. Given
            // together with --hold-option, this later pointer replaces the held one and carries no
            // modifier.
            const auto at = pointOfTooltip (*editor, o.tooltip);
            if (! at)
                fail ("no tooltip target " + o.tooltip + " in this window");
            editor->setSimulatedPointer (NewProjectAudioProcessorEditor::SimulatedPointer { *at, {} });
        }

        // Fades, flashes and the tooltip's one-second rest settle.
        const auto ticks = (o.overlays.isEmpty() && o.tooltip.isEmpty() && ! o.holdOption) ? 1 : settleTicks;
        for (int i = 0; i < ticks; ++i)
            editor->runRefreshTick();

        writePng (compositeWithCallout (*editor), o.output);
        // Reports the window's size, which is smaller than the saved image when a call-out widens
        // the canvas.
        std::printf ("wrote %s (%d x %d)\n", o.output.getFullPathName().toRawUTF8(), editor->getWidth(), editor->getHeight());
        editor.reset();
        juce::MessageManager::getInstance()->runDispatchLoopUntil (50);   // a dismissed call-out deletes itself
        return 0;
    }
}

int main (int argc, char** argv)
{
    // Installed before JUCE starts its GUI support.
    ignoreXErrorsLikeAHost();
    juce::ScopedJuceInitialiser_GUI juceInitialiser;
    vembrik::UiSettings::keepUserFileUnchanged();   // --scale and --state draw a picture, not the user's choice
    juce::StringArray args;
    for (int i = 1; i < argc; ++i)
        args.add (juce::String::fromUTF8 (argv[i]));
    // parse either returns complete options or ends the process, so run never sees unchecked
    // input.
    return run (parse (args));
}
