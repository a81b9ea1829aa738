#include "samples/SampleFiles.h"

#include "samples/Mp3FileReader.h"
#include "samples/Resampler.h"

#include <FLAC/stream_decoder.h>

#include <cmath>
#include <cstring>
#include <initializer_list>

#if JUCE_LINUX || JUCE_MAC || JUCE_BSD
 #include <sys/stat.h>
#endif

namespace vembrik
{

namespace
{
    constexpr double lowestRateHz = 1000.0;
    constexpr double highestRateHz = 1536000.0;
    constexpr unsigned maximumChannels = 64;
    constexpr juce::int64 maximumSamplesPerChannel = (juce::int64) 1 << 27;   // about 46 minutes at 48 kHz
    constexpr juce::int64 maximumSamples = (juce::int64) 1 << 28;             // over all channels: 1 GiB of floats

    // A PCM file whose header names more sample data than the file holds was
    // cut short (an interrupted copy); the decoder would pad it with silence.
    //
    // A compressed file (FLAC, MP3) cannot hold more than a few thousand
    // samples per byte of itself even when silent; a header that claims more
    // would have the decoder fill a huge buffer out of nothing.
    constexpr juce::int64 mostSamplesPerCompressedByte = 4096;

    bool isPcmFile (const juce::AudioFormatReader& reader)
    {
        const auto name = reader.getFormatName();
        return name == "WAV file" || name == "AIFF file";
    }

    // The PCM readers decode 8-, 16-, 24- and 32-bit samples only; any other
    // size in a header (a negative one wraps to billions of bits) leaves the
    // reader looping forever on frames larger than its buffer.
    bool hasReadableSampleSize (const juce::AudioFormatReader& reader)
    {
        if (! isPcmFile (reader))
            return true;
        const auto bits = reader.bitsPerSample;
        return bits == 8 || bits == 16 || bits == 24 || bits == 32;
    }

    bool claimsMoreThanItHolds (const juce::AudioFormatReader& reader, const juce::File& file)
    {
        const auto samples = reader.lengthInSamples * (juce::int64) reader.numChannels;
        if (isPcmFile (reader))
            return samples * (juce::int64) (reader.bitsPerSample / 8) > file.getSize();
        return samples > juce::jmax ((juce::int64) 1, file.getSize()) * mostSamplesPerCompressedByte;
    }
    constexpr double rateToleranceHz = 0.5;

    bool isChunk (const char (&id)[4], std::initializer_list<const char*> names)
    {
        for (const auto* name : names)
            if (std::memcmp (id, name, 4) == 0)
                return true;
        return false;
    }

    // The framework's WAV and AIFF readers turn every cue, loop, label and
    // comment a header declares into metadata before any sample is read, and
    // trust the declared lengths and counts: a label list that runs past the
    // end of the file never ends, and a comment list claiming 65535 entries in
    // a few bytes costs seconds and hundreds of megabytes. A metadata chunk
    // that runs past the end means the file was cut short; an AIFF marker or
    // comment list claiming more entries than its chunk holds is damaged.
    // Either is skipped before the reader sees it, as is a WAV format claiming
    // no channel or more than we load. Chunks the readers do not expand are
    // not judged, so trailing bytes after the audio stay harmless.
    bool hasDamagedHeader (const juce::File& file)
    {
        juce::FileInputStream in (file);
        char form[4] {};
        if (! in.openedOk() || in.read (form, 4) != 4)
            return false;

        const auto riff = isChunk (form, { "RIFF", "RF64" });
        const auto aiff = isChunk (form, { "FORM" });
        if (! riff && ! aiff)
            return false;

        constexpr juce::int64 chunkHeaderBytes = 8;
        constexpr juce::int64 leastAiffEntryBytes = 8;   // id or stamp, position or id+length, an even-padded string
        const auto fileBytes = in.getTotalLength();
        juce::int64 position = 12;                       // after the form id, its length and its type

        while (position + chunkHeaderBytes <= fileBytes)
        {
            in.setPosition (position);
            char id[4] {};
            in.read (id, 4);
            const auto length = (juce::int64) (uint32_t) (riff ? in.readInt() : in.readIntBigEndian());
            const auto end = position + chunkHeaderBytes + length;

            const auto expanded = riff ? isChunk (id, { "bext", "smpl", "inst", "INST", "cue ", "axml", "iXML", "LIST", "acid", "Trkn" })
                                       : isChunk (id, { "MARK", "COMT", "INST", "basc", "cate" });
            // The WAV reader builds a channel layout of as many channels as
            // the format claims, past the speaker kinds the framework knows.
            if (riff && isChunk (id, { "fmt " }) && length >= 4)
            {
                in.skipNextBytes (2);
                const auto channels = (uint16_t) in.readShort();
                if (channels < 1 || channels > maximumChannels)
                    return true;
            }

            if (expanded)
            {
                if (end > fileBytes)
                    return true;

                if (aiff && isChunk (id, { "MARK", "COMT" }))
                {
                    const auto entries = (juce::int64) (uint16_t) in.readShortBigEndian();
                    if (2 + entries * leastAiffEntryBytes > length)
                        return true;
                }
            }
            else if (end > fileBytes)
            {
                break;
            }

            position = end + (length & 1);   // chunks are padded to an even length
        }
        return false;
    }

    // The framework's FLAC reader fills what its decoder cannot give with
    // silence and reports success: a cut-short or damaged file would load
    // as a silent layer. Decoding it once here finds what it hides.
    bool flacDecodesCompletely (const juce::File& file)
    {
        struct Check
        {
            FLAC__uint64 decoded = 0, stated = 0;
            bool failed = false;
        } check;

        auto* decoder = FLAC__stream_decoder_new();
        if (decoder == nullptr)
            return false;
        FLAC__stream_decoder_set_md5_checking (decoder, true);
        const auto write = [] (const FLAC__StreamDecoder*, const FLAC__Frame* frame, const FLAC__int32* const*, void* data)
        {
            static_cast<Check*> (data)->decoded += frame->header.blocksize;
            return FLAC__STREAM_DECODER_WRITE_STATUS_CONTINUE;
        };
        const auto metadata = [] (const FLAC__StreamDecoder*, const FLAC__StreamMetadata* m, void* data)
        {
            if (m->type == FLAC__METADATA_TYPE_STREAMINFO)
                static_cast<Check*> (data)->stated = m->data.stream_info.total_samples;
        };
        const auto error = [] (const FLAC__StreamDecoder*, FLAC__StreamDecoderErrorStatus, void* data)
        {
            static_cast<Check*> (data)->failed = true;
        };

        auto complete = FLAC__stream_decoder_init_file (decoder, file.getFullPathName().toRawUTF8(), write, metadata, error, &check)
                            == FLAC__STREAM_DECODER_INIT_STATUS_OK
                        && FLAC__stream_decoder_process_until_end_of_stream (decoder) != 0;
        complete = complete && FLAC__stream_decoder_finish (decoder) != 0;   // false when the MD5 signature disagrees
        FLAC__stream_decoder_delete (decoder);
        return complete && ! check.failed && (check.stated == 0 || check.decoded == check.stated);
    }

    bool holdsAbsurdValue (const juce::AudioBuffer<float>& buffer)
    {
        for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
            if (buffer.getMagnitude (ch, 0, buffer.getNumSamples()) > largestSampleValue)
                return true;
        return false;
    }
}

bool isRegularFile (const juce::File& file)
{
   #if JUCE_LINUX || JUCE_MAC || JUCE_BSD
    struct stat info;
    return stat (file.getFullPathName().toRawUTF8(), &info) == 0 && S_ISREG (info.st_mode);
   #else
    return file.existsAsFile();
   #endif
}

bool hasSupportedSampleExtension (const juce::File& file)
{
    const auto extension = file.getFileExtension().toLowerCase();
    return extension == ".wav" || extension == ".aif" || extension == ".aiff" || extension == ".flac" || extension == ".mp3";
}

bool isSupportedSampleFile (const juce::File& file)
{
    // The name first: most files that are not audio need no look at the disk.
    return hasSupportedSampleExtension (file) && isRegularFile (file);
}

std::unique_ptr<juce::AudioFormatReader> openAudioFile (const juce::File& file, juce::AudioFormatManager& formats)
{
    if (! isRegularFile (file) || hasDamagedHeader (file))
        return nullptr;

    std::unique_ptr<juce::AudioFormatReader> reader (file.hasFileExtension (".mp3") ? openMp3File (file).release()
                                                                                    : formats.createReaderFor (file));
    if (reader == nullptr || reader->numChannels < 1 || reader->lengthInSamples < 1 || reader->numChannels > maximumChannels
        || ! (reader->sampleRate >= lowestRateHz && reader->sampleRate <= highestRateHz)
        || ! hasReadableSampleSize (*reader) || claimsMoreThanItHolds (*reader, file))
        return nullptr;
    if (reader->getFormatName() == "FLAC file" && ! flacDecodesCompletely (file))
        return nullptr;
    return reader;
}

std::optional<DecodedSample> decodeSampleFile (const juce::File& file, juce::AudioFormatManager& formats, double targetRate,
                                               bool acceptAbsurdValues)
{
    auto reader = openAudioFile (file, formats);
    if (reader == nullptr || reader->lengthInSamples > maximumSamplesPerChannel
        || reader->lengthInSamples * (juce::int64) reader->numChannels > maximumSamples)
        return std::nullopt;

    DecodedSample decoded;
    decoded.sourceSampleRate = reader->sampleRate;
    try
    {
        decoded.buffer.setSize ((int) reader->numChannels, (int) reader->lengthInSamples);
    }
    catch (const std::bad_alloc&)
    {
        return std::nullopt;
    }

    decoded.buffer.clear();
    if (! reader->read (&decoded.buffer, 0, decoded.buffer.getNumSamples(), 0, true, true))
        return std::nullopt;
    reader.reset();

    for (int ch = 0; ch < decoded.buffer.getNumChannels(); ++ch)
    {
        auto* data = decoded.buffer.getWritePointer (ch);
        for (int i = 0; i < decoded.buffer.getNumSamples(); ++i)
            if (! std::isfinite (data[i]))
                data[i] = 0.0f;
    }
    if (! acceptAbsurdValues && holdsAbsurdValue (decoded.buffer))
        return std::nullopt;

    if (targetRate > 0.0 && std::abs (targetRate - decoded.sourceSampleRate) > rateToleranceHz)
        decoded.buffer = resampleBuffer (decoded.buffer, decoded.sourceSampleRate, targetRate);

    return decoded;
}

std::shared_ptr<juce::AudioBuffer<float>> decodePreviewFile (const juce::File& file, double targetRate)
{
    if (! isRegularFile (file))
        return nullptr;

    juce::AudioFormatManager formats;
    formats.registerBasicFormats();
    auto decoded = decodeSampleFile (file, formats, targetRate);
    if (! decoded)
        return nullptr;

    return std::make_shared<juce::AudioBuffer<float>> (std::move (decoded->buffer));
}

} // namespace vembrik
