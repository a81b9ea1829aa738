/*
 * Wraps libmpg123 as a JUCE AudioFormatReader that delivers 32-bit float samples. openMp3File
 * creates the handle, opens the file with float output fixed to mono or stereo, and scans the
 * whole stream for an exact length. It then checks the format, rewinds, and gives the owned handle
 * to Mp3FileReader. readSamples seeks only when the requested start differs from its tracked
 * position, decodes in chunks of up to 1152 frames into an interleaved scratch buffer, and splits
 * them out to the destination channels. The deleter closes the stream before freeing the handle.
 */
#include "samples/Mp3FileReader.h"

#include <mpg123.h>

#include <vector>

namespace vembrik
{

namespace
{
    struct HandleDeleter
    {
        // unique_ptr calls this only for a non-null handle, so every failed open in openMp3File is
        // cleaned up by returning.
        void operator() (mpg123_handle* h) const
        {
            mpg123_close (h);
            mpg123_delete (h);
        }
    };
    using Handle = std::unique_ptr<mpg123_handle, HandleDeleter>;

    class Mp3FileReader final : public juce::AudioFormatReader
    {
    public:
        Mp3FileReader (Handle h, long rate, int channels, juce::int64 frames)
            : juce::AudioFormatReader (nullptr, "MP3 file"), handle (std::move (h)), openRate (rate), openChannels (channels)
        {
            sampleRate = (double) rate;
            numChannels = (unsigned) channels;
            lengthInSamples = frames;
            // These two fields tell JUCE that the int destination buffers hold floats, which is
            // why readSamples reinterpret_casts them.
            bitsPerSample = 32;
            usesFloatingPointData = true;
        }

        bool readSamples (int* const* destSamples, int numDestChannels, int startOffsetInDestBuffer,
                          juce::int64 startSampleInFile, int numSamples) override
        {
            // This zeroes the part of the request past lengthInSamples and shortens numSamples to
            // match.
            clearSamplesBeyondAvailableLength (destSamples, numDestChannels, startOffsetInDestBuffer,
                                               startSampleInFile, numSamples, lengthInSamples);
            if (numSamples <= 0)
                return true;

            // A seek happens only on a non-contiguous read, so sequential reads continue without
            // seeking; position mirrors the decoder's sample position.
            if (startSampleInFile != position)
            {
                if (mpg123_seek (handle.get(), (off_t) startSampleInFile, SEEK_SET) < 0)
                    return false;
                position = startSampleInFile;
            }

            constexpr int framesPerRead = 1152;   // one MPEG-1 layer III frame
            // The buffer is sized for one full chunk of interleaved floats; after the first call
            // the resize changes nothing.
            interleaved.resize ((size_t) (framesPerRead * openChannels));

            while (numSamples > 0)
            {
                const auto wanted = juce::jmin (numSamples, framesPerRead);
                size_t bytes = 0;
                const auto status = mpg123_read (handle.get(), interleaved.data(), (size_t) (wanted * openChannels) * sizeof (float), &bytes);
                // The byte count becomes whole frames; for stereo, 9216 bytes / 8 = 1152 frames.
                const auto got = (int) (bytes / (sizeof (float) * (size_t) openChannels));

                for (int ch = 0; ch < numDestChannels; ++ch)
                    if (auto* dest = reinterpret_cast<float*> (destSamples[ch]))
                        for (int i = 0; i < got; ++i)
                            dest[startOffsetInDestBuffer + i] = interleaved[(size_t) (i * openChannels + juce::jmin (ch, openChannels - 1))];

                startOffsetInDestBuffer += got;
                numSamples -= got;
                position += got;

                // Samples returned along with a format change are already copied; the loop
                // continues only when the format is unchanged.
                if (status == MPG123_NEW_FORMAT)
                {
                    long rate = 0;
                    int channels = 0, encoding = 0;
                    // A stream that changes rate or channels part way is damaged.
                    if (mpg123_getformat (handle.get(), &rate, &channels, &encoding) != MPG123_OK
                        || rate != openRate || channels != openChannels)
                        return false;
                }
                else if (status == MPG123_DONE)
                {
                    // The stream ended before the request was met; the remainder is zeroed below.
                    break;
                }
                else if (status != MPG123_OK)
                {
                    return false;
                }
                else if (got == 0)
                {
                    // An OK status with no data also stops the loop, so it cannot spin forever.
                    break;
                }
            }

            // After an early end this silences the unfilled tail; after a full read numSamples is
            // 0 and nothing is cleared.
            for (int ch = 0; ch < numDestChannels; ++ch)
                if (auto* dest = reinterpret_cast<float*> (destSamples[ch]))
                    juce::FloatVectorOperations::clear (dest + startOffsetInDestBuffer, numSamples);
            return true;
        }

    private:
        Handle handle;
        long openRate;
        int openChannels;
        juce::int64 position = 0;
        std::vector<float> interleaved;
    };
}

std::unique_ptr<juce::AudioFormatReader> openMp3File (const juce::File& file)
{
    int error = MPG123_OK;
    Handle handle (mpg123_new (nullptr, &error));
    if (handle == nullptr)
        return nullptr;

    // QUIET keeps the library from printing messages, and GAPLESS trims encoder delay and padding
    // so the length covers only the audio.
    mpg123_param (handle.get(), MPG123_ADD_FLAGS, MPG123_QUIET | MPG123_GAPLESS, 0.0);
    // Scanning reads the whole file, so mpg123_length gives an exact count instead of an estimate.
    if (mpg123_open_fixed (handle.get(), file.getFullPathName().toRawUTF8(), MPG123_MONO | MPG123_STEREO, MPG123_ENC_FLOAT_32) != MPG123_OK
        || mpg123_scan (handle.get()) != MPG123_OK)
        return nullptr;

    long rate = 0;
    int channels = 0, encoding = 0;
    // Only float32 with one or two channels is accepted, the layout readSamples deinterleaves.
    if (mpg123_getformat (handle.get(), &rate, &channels, &encoding) != MPG123_OK
        || encoding != MPG123_ENC_FLOAT_32 || rate <= 0 || channels < 1 || channels > 2)
        return nullptr;

    const auto frames = (juce::int64) mpg123_length (handle.get());
    // The scan moved the decoder, so seeking back to 0 makes it agree with the reader's position
    // field, which starts at 0.
    if (frames < 1 || mpg123_seek (handle.get(), 0, SEEK_SET) < 0)
        return nullptr;

    return std::make_unique<Mp3FileReader> (std::move (handle), rate, channels, frames);
}

} // namespace vembrik
