#include "Render.h"

#include "Failure.h"

namespace orrelin::render
{
namespace
{
// The tempo a host reports while its transport runs; there is nothing else to tell.
class FixedTempoPlayHead final : public juce::AudioPlayHead
{
public:
    FixedTempoPlayHead (double bpmToReport, double sampleRateToUse) : bpm (bpmToReport), sampleRate (sampleRateToUse) {}

    juce::Optional<PositionInfo> getPosition() const override
    {
        PositionInfo position;
        position.setBpm (bpm);
        position.setIsPlaying (true);
        position.setTimeInSamples (samplePosition);
        position.setTimeInSeconds ((double) samplePosition / sampleRate);
        return position;
    }

    void advance (int numSamples) { samplePosition += numSamples; }

private:
    double bpm;
    double sampleRate;
    juce::int64 samplePosition = 0;
};

// The next block's length: as planned, but ending before the message that would be
// one more than mostMidiMessagesAtOnce in it. It keeps at least one sample, which
// holds no more than that many in a file that was read.
int nextBlockLength (const RenderPlan& plan, size_t nextMidiEvent, juce::int64 position, juce::int64 totalLength)
{
    auto length = juce::jmin ((juce::int64) plan.blockSize, totalLength - position);
    const auto firstToWait = nextMidiEvent + mostMidiMessagesAtOnce;
    if (firstToWait < plan.midi.size())
        length = juce::jlimit ((juce::int64) 1, length, plan.midi[firstToWait].sample - position);
    return (int) length;
}

// Puts the events that fall in the block at their offsets within it, and returns
// the index of the first event after it.
size_t fillBlockMidi (const std::vector<TimedMidiMessage>& events, size_t next, juce::int64 blockStart, int blockLength,
                      juce::MidiBuffer& blockMidi)
{
    blockMidi.clear();
    for (; next < events.size() && events[next].sample < blockStart + blockLength; ++next)
        blockMidi.addEvent (events[next].message, (int) (events[next].sample - blockStart));
    return next;
}

void prepare (juce::AudioProcessor& processor, double sampleRate, int blockSize)
{
    processor.setRateAndBufferSizeDetails (sampleRate, blockSize);
    processor.setNonRealtime (true);
    processor.prepareToPlay (sampleRate, blockSize);
}
} // namespace

void useChannelLayout (juce::AudioProcessor& processor, int numChannels)
{
    const auto channels = juce::AudioChannelSet::canonicalChannelSet (numChannels);

    juce::AudioProcessor::BusesLayout layout;
    layout.inputBuses.add (channels);
    layout.outputBuses.add (channels);

    if (! processor.setBusesLayout (layout))
        fail (unusableInput, "the plug-in does not take " + juce::String (numChannels) + " channels");
}

void renderThrough (juce::AudioProcessor& processor, juce::AudioFormatReader& reader,
                    juce::AudioFormatWriter& writer, const RenderPlan& plan, ProgressBar& progress)
{
    const int numChannels = (int) reader.numChannels;
    const juce::int64 inputLength = reader.lengthInSamples;
    const juce::int64 totalLength = inputLength + plan.tailSamples;

    std::optional<FixedTempoPlayHead> playHead;
    if (plan.bpm.has_value())
        playHead.emplace (*plan.bpm, reader.sampleRate);
    processor.setPlayHead (playHead.has_value() ? &*playHead : nullptr);

    prepare (processor, reader.sampleRate, plan.blockSize);

    juce::AudioBuffer<float> block (numChannels, plan.blockSize);
    juce::MidiBuffer blockMidi;
    size_t nextMidiEvent = 0;

    for (juce::int64 position = 0; position < totalLength;)
    {
        const int length = nextBlockLength (plan, nextMidiEvent, position, totalLength);
        block.setSize (numChannels, length, false, false, true);
        block.clear();

        // Past the input's end the tail plays out on silence.
        if (position < inputLength)
            reader.read (&block, 0, (int) juce::jmin ((juce::int64) length, inputLength - position), position, true, true);

        nextMidiEvent = fillBlockMidi (plan.midi, nextMidiEvent, position, length, blockMidi);
        processor.processBlock (block, blockMidi);

        if (! writer.writeFromAudioSampleBuffer (block, 0, length))
            fail (outputRefused, "writing the output failed (is the disk full?)");

        if (playHead.has_value())
            playHead->advance (length);
        position += length;
        progress.show ((double) position / (double) totalLength);
    }

    processor.releaseResources();
    processor.setPlayHead (nullptr);
}
} // namespace orrelin::render
