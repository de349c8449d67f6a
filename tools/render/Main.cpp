// orrelin-render: plays sound files through the Orrelin effect offline, through
// the same processor class and host-facing calls a plug-in host uses.

#include "AudioFiles.h"
#include "CommandLine.h"
#include "Failure.h"
#include "MidiFiles.h"
#include "NumberText.h"
#include "Paths.h"
#include "PendingFile.h"
#include "Plugin.h"
#include "Render.h"
#include "Settings.h"
#include "StateFiles.h"
#include "StopSignals.h"

#include <juce_events/juce_events.h>

#include <algorithm>
#include <cmath>
#include <csignal>
#include <iostream>
#include <new>
#include <optional>
#include <vector>

namespace orrelin::render
{
namespace
{
// The raw string starts with a newline, which the --help command trims before printing it after
// the command list; its exit codes are the values of ExitCode.
const char* const helpText = R"(
INPUT is a WAV, AIFF, FLAC or Ogg Vorbis file, mono or stereo. It is rendered at
its own sample rate and is never modified. OUTPUT must end in .wav or .flac and
gets the input's channels; it is written beside its final name under a hidden
temporary name and renamed only when complete.

Options:
  --program P        a factory program by the number its name carries (1 to 12)
                     or by its name, with or without the number, in any case;
                     or else a user preset by its name (--list-programs)
  --set ID=VALUE     a parameter value in its own units or text, e.g.
                     pitch_ratio=1.5, input_trim_db=-3dB, sat_flavor=TUBE,
                     auto_gain=off; repeatable (ids: --list-params)
  --state FILE       loads a state saved by the app's "Save current state..."
                     (the file itself: a link to it is refused)
  --save-state FILE  saves the resulting state; without INPUT and OUTPUT, only that
  --midi FILE        plays a Standard MIDI file (type 0 or 1) into the plug-in
                     along with INPUT, each message at its own sample; the
                     file's time 0 is INPUT's first sample, and what falls past
                     the end of the render is left out
  --tail SECONDS     time rendered past the input's end (default: the plug-in's
                     reported tail, 2 s)
  --block N          samples per processing block (default 512)
  --bpm X            the host tempo to report (default: none, so the plug-in
                     falls back to its own 120)
  --bits B           16 or 24 (integer) or 32 (float, WAV only); default 32 for
                     WAV, 24 for FLAC
  --force            replaces an existing OUTPUT or --save-state file
  --quiet            prints nothing but errors
Settings apply in this order: --state, then --program, then each --set in turn.
An option's value follows it or an '=' (--block 256, --block=256); a lone "--"
ends the options, for file names that start with '-'.

Exit codes:
  0      done
  1      bad usage: an unknown option, parameter id or program, a value that
         does not parse or is out of range, an OUTPUT that is not .wav or .flac,
         an argument that is not UTF-8 text
  2      the input, the MIDI file, the state file or the preset cannot be used:
         missing, unreadable, not a sound file, a header that makes no sense,
         more than two channels, a sample rate outside 8 kHz to 768 kHz, a MIDI
         file that is damaged, of type 2, larger than 16 MB or with more than
         1048576 messages (4096 on one sample), or a state or preset that loads
         nothing
  3      the output is refused or cannot be written: it exists (without
         --force), it is the input or the MIDI file, its folder is missing or
         read-only, or it would not fit in the free space there
  128+N  stopped by signal N (130 for Ctrl-C); nothing is left behind
Whenever the exit code is not 0, no existing file has been changed.)";

void requireNoOtherArguments (const juce::ArgumentList& arguments, const juce::String& option)
{
    // The list's only entry should be the command's own option, so any further argument, such as a
    // file name, is refused.
    if (arguments.size() != 1)
        fail (badUsage, option + " takes no other arguments");
}

// Only 1 gives "mono"; any other count reads as stereo, since openInput has already refused inputs
// that are not mono or stereo.
juce::String channelName (int numChannels) { return numChannels == 1 ? "mono" : "stereo"; }

// Fails unless the finished file reads back at full length, so a write error
// that only showed when the file was closed is not renamed into place.
void checkWrittenLength (const juce::File& written, juce::int64 expectedLength)
{
    juce::AudioFormatManager formats;
    formats.registerBasicFormats();
    // Reads the output back through the basic formats, which cover both the WAV and the FLAC that
    // createWriter can produce; a file that will not open at all counts as incomplete too.
    std::unique_ptr<juce::AudioFormatReader> reader (formats.createReaderFor (written));
    if (reader == nullptr || reader->lengthInSamples != expectedLength)
        fail (outputRefused, "the output came out incomplete (is the disk full?)");
}

// The files a render reads and writes, checked before anything is written.
struct RenderFiles
{
    // Stays empty unless the request renders audio; output and format are set only in that case as
    // well.
    juce::File input;
    std::optional<juce::File> midi;
    juce::File output;
    std::optional<OutputFormat> format;
    // Set only with --save-state, after it has been checked as a destination.
    std::optional<juce::File> savedState;
};

// What the success line says of the MIDI file: how many of its messages played.
juce::String describeMidi (const juce::File& midiFile, const std::vector<TimedMidiMessage>& events, juce::int64 renderLength)
{
    // A message at sample renderLength or later is never reached: in a 48000-sample render, one at
    // sample 47999 plays and one at 48000 is left out.
    const auto played = std::count_if (events.begin(), events.end(),
                                       [renderLength] (const TimedMidiMessage& event) { return event.sample < renderLength; });
    const auto leftOut = (juce::int64) events.size() - played;
    return ", playing " + juce::String (played) + " MIDI messages from " + midiFile.getFileName().quoted()
           + (leftOut > 0 ? " (" + juce::String (leftOut) + (leftOut == 1 ? " more falls" : " more fall") + " past the end)"
                          : juce::String());
}

void renderFile (juce::AudioProcessor& processor, juce::AudioFormatReader& reader, const RenderFiles& files,
                 const RenderRequest& request, const juce::String& soundSource, std::vector<TimedMidiMessage> midi)
{
    const auto& output = files.output;
    const auto& format = *files.format;
    // An explicit --tail, even 0, wins over the tail the processor reports.
    const double tailSeconds = request.tailSeconds.value_or (processor.getTailLengthSeconds());

    RenderPlan plan;
    // Rounded up so the tail is never shorter than asked: 0.1 s at 44100 Hz gives 4410 samples,
    // and any fraction of a sample adds one more.
    plan.tailSamples = (juce::int64) std::ceil (tailSeconds * reader.sampleRate);
    plan.blockSize = request.blockSize;
    plan.bpm = request.bpm;
    plan.midi = std::move (midi);

    // The output is the whole input plus the tail; checkWrittenLength below expects exactly this
    // count.
    const auto outputLength = reader.lengthInSamples + plan.tailSamples;
    // Checked against the largest possible size before the pending file is opened, so a lack of
    // space is refused before a byte is written.
    checkRoomFor (output, format.largestSize (outputLength, (int) reader.numChannels), "the output");

    PendingFile pending (output);
    {
        auto writer = createWriter (pending.openStream(), format, reader.sampleRate, (int) reader.numChannels);
        ProgressBar progress (! request.quiet);
        renderThrough (processor, reader, *writer, plan, progress);
    }
    // The length check comes before commit, so an output cut short never takes the final name and
    // an existing file there stays as it was.
    checkWrittenLength (pending.file(), outputLength);
    pending.commit();

    if (! request.quiet)
        std::cout << "wrote " << output.getFullPathName() << " with " << soundSource
                  << (files.midi.has_value() ? describeMidi (*files.midi, plan.midi, outputLength) : juce::String()) << ": "
                  << formatNumber ((double) reader.lengthInSamples / reader.sampleRate) << " s of input + "
                  << formatNumber (tailSeconds) << " s of tail, " << formatNumber (reader.sampleRate) << " Hz, "
                  << channelName ((int) reader.numChannels) << ", " << format.describe() << std::endl;
}

// Resolves every name and checks every destination before anything is read or written. `sources`
// lists the files a destination must not be, so OUTPUT and the saved state can be neither the
// input nor the MIDI file.
RenderFiles checkFiles (const RenderRequest& request)
{
    RenderFiles files;
    std::vector<SourceFile> sources;
    if (request.rendersAudio())
    {
        files.input = fileFromArgument (request.inputPath);
        sources.push_back ({ files.input, "the input file" });
        if (request.midiPath.has_value())
        {
            files.midi = fileFromArgument (*request.midiPath);
            sources.push_back ({ *files.midi, "the MIDI file" });
        }
        files.output = fileFromArgument (request.outputPath);
        files.format = chooseOutputFormat (files.output, request.bitDepth);
        // Also refuses an existing OUTPUT unless --force was given.
        checkDestination (files.output, sources, request.force);
    }

    if (request.saveStatePath.has_value())
    {
        files.savedState = fileFromArgument (*request.saveStatePath);
        // Only meaningful when both files are written; a state-only request has no OUTPUT to
        // collide with.
        if (request.rendersAudio() && isSameFile (*files.savedState, files.output))
            fail (badUsage, "--save-state and OUTPUT name the same file");
        checkDestination (*files.savedState, sources, request.force);
    }
    return files;
}

// Everything the plug-in judges (program, values) is judged before any file is touched.
struct PluginSettings
{
    std::optional<ProgramChoice> program;
    std::vector<ParameterSetting> values;
};

// Judges the program and every --set against a fresh processor, so a bad name or value fails
// before checkFiles or openInput touches the disk.
PluginSettings checkSettings (juce::AudioProcessor& processor, const RenderRequest& request)
{
    PluginSettings settings;
    if (request.program.has_value())
        settings.program = findProgramOrPreset (processor, *request.program);
    for (const auto& assignment : request.settings)
        settings.values.push_back (parseSetting (processor, assignment));
    return settings;
}

// What the sound was made from, as the success line names it.
juce::String describeSoundSource (juce::AudioProcessor& processor, const RenderRequest& request,
                                  const PluginSettings& settings)
{
    // With "--state a.state --set x=1 --set y=2" this reads: the state "a.state", 2 values set;
    // with none of these it falls back to the defaults wording.
    juce::StringArray sources;
    if (request.statePath.has_value())
        sources.add ("the state " + fileFromArgument (*request.statePath).getFileName().quoted());
    if (settings.program.has_value() && settings.program->factoryProgram.has_value())
        sources.add ("program " + processor.getProgramName (*settings.program->factoryProgram).quoted());
    if (settings.program.has_value() && settings.program->userPreset.isNotEmpty())
        sources.add ("preset " + settings.program->userPreset.quoted());

    const auto numValues = (int) settings.values.size();
    if (numValues > 0)
        sources.add (juce::String (numValues) + (numValues == 1 ? " value" : " values") + " set");

    return sources.isEmpty() ? juce::String ("the parameters' defaults") : sources.joinIntoString (", ");
}

// In the documented order: the state file, then the program, then each value.
void applySettings (juce::AudioProcessor& processor, const RenderRequest& request, const PluginSettings& settings)
{
    // The state comes first so that the program and then each --set can override what it loaded.
    if (request.statePath.has_value())
    {
        const auto state = readStateFile (fileFromArgument (*request.statePath));
        processor.setStateInformation (state.getData(), (int) state.getSize());
    }

    // A factory program is selected by number through the host call a plug-in host uses.
    if (settings.program.has_value() && settings.program->factoryProgram.has_value())
        processor.setCurrentProgram (*settings.program->factoryProgram);

    // A user preset is read and loaded as a whole state, replacing what --state set before it.
    if (settings.program.has_value() && settings.program->userPreset.isNotEmpty())
    {
        const auto preset = readUserPreset (*settings.program);
        processor.setStateInformation (preset.getData(), (int) preset.getSize());
    }

    // Applied in the order given, so a later --set for the same id wins.
    for (const auto& value : settings.values)
        applySetting (value);
}

void render (const juce::ArgumentList& arguments)
{
    // Everything judged by usage is checked before the input is opened, and nothing is written
    // until renderFile or writeStateFile.
    const auto request = parseRenderRequest (arguments);
    auto processor = createOrrelin();
    const auto settings = checkSettings (*processor, request);
    const auto files = checkFiles (request);

    std::unique_ptr<juce::AudioFormatReader> reader;
    std::vector<TimedMidiMessage> midi;
    if (request.rendersAudio())
    {
        reader = openInput (files.input);
        // The processor gets the input's channel count, which is how OUTPUT gets the input's
        // channels.
        useChannelLayout (*processor, (int) reader->numChannels);
        // The MIDI file is loaded after the input is open because its messages are placed on
        // samples at the input's rate.
        if (files.midi.has_value())
            midi = loadMidiFile (*files.midi, reader->sampleRate);
    }

    applySettings (*processor, request, settings);

    // A null reader means a state-only request: there is no sound to render, only the state to
    // save.
    if (reader != nullptr)
        renderFile (*processor, *reader, files, request, describeSoundSource (*processor, request, settings),
                    std::move (midi));

    // Saved after any render, so the file holds the settings exactly as they were applied.
    if (files.savedState.has_value())
    {
        writeStateFile (*processor, *files.savedState);
        if (! request.quiet)
            std::cout << "saved the state to " << files.savedState->getFullPathName() << std::endl;
    }
}

void addCommands (juce::ConsoleApplication& app)
{
    // The default command runs when no other command's option appears in the option part.
    app.addDefaultCommand ({ {}, "[options] INPUT OUTPUT", "Renders INPUT through Orrelin into OUTPUT", {}, render });

    // No "-h": JUCE matches a short option by its characters, so "--tail -1" would ask for help.
    app.addCommand ({ "--help", "--help", "Prints this help", {},
                      [&app] (const juce::ArgumentList& arguments)
                      {
                          std::cout << "orrelin-render renders sound files through the Orrelin effect, "
                                       "exactly as the plug-in plays them.\n\nUsage:\n";
                          // Lists the commands registered here, the default usage line among them.
                          app.printCommandList (arguments);
                          std::cout << juce::String (helpText).trimStart() << std::endl;
                      } });

    app.addCommand ({ "--list-programs", "--list-programs", "Lists the factory programs and the user presets", {},
                      [] (const juce::ArgumentList& arguments)
                      {
                          // --list-programs is meant to run alone, so "--list-programs x.wav" is
                          // refused instead of ignoring the file.
                          requireNoOtherArguments (arguments, "--list-programs");
                          printPrograms (*createOrrelin(), std::cout);
                      } });

    app.addCommand ({ "--list-params", "--list-params", "Lists the parameters: id, name, range, default, unit, choices",
                      {},
                      [] (const juce::ArgumentList& arguments)
                      {
                          // Same rule as --list-programs: the listing takes no other arguments.
                          requireNoOtherArguments (arguments, "--list-params");
                          printParameters (*createOrrelin(), std::cout);
                      } });

}
} // namespace
} // namespace orrelin::render

int main (int argc, char* argv[])
{
    using namespace orrelin::render;

    // Installed before anything else, so a stop signal is handled from the start of the run.
    endPromptlyOnStopSignals();
    // A reader that goes away must not kill the run after its output is in place:
    // a closed standard output then only loses the lines written to it, and the
    // exit code still tells whether the files were written.
    std::signal (SIGPIPE, SIG_IGN);
    // Lives for the whole of main, so JUCE's runtime is up before any processor is created and is
    // shut down after the command returns.
    const juce::ScopedJuceInitialiser_GUI juceRuntime;

    juce::ConsoleApplication app;
    addCommands (app);

    // invokeCatchingFailures turns the throw raised by fail() into the exit code main returns.
    return juce::ConsoleApplication::invokeCatchingFailures ([&]
    {
        try
        {
            // Built inside the lambda so that its refusal of a non-UTF-8 argument is caught like
            // any other failure.
            const auto arguments = argumentsVerbatim (argc, argv);
            // Only the options choose the command: a file named "--help" after "--" is a file.
            app.findCommand (optionPart (arguments), false)->command (arguments);
        }
        catch (const std::bad_alloc&)
        {
            // fail throws from inside this handler, and invokeCatchingFailures turns that into
            // exit code 2.
            fail (unusableInput, "not enough memory to render this input; nothing was written");
        }
        // Reached only when the command finished without calling fail.
        return (int) success;
    });
}
