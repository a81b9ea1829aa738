// Hydrogen drum kits as Debian's hydrogen-drumkits ships them, in each of
// their written forms.
#include "SampleFolder.h"
#include "samples/HydrogenKit.h"

#include <gtest/gtest.h>

using namespace vembrik;
using namespace vembrik::testing;

namespace
{
    // Writes each named sample as a 48-frame WAV at level 0.5 beside drumkit.xml. It returns the
    // kit file, whose folder the sample names are resolved against, as the kick check below shows.
    juce::File writeKit (SampleFolder& f, const juce::String& xml, const juce::StringArray& samples)
    {
        for (const auto& s : samples)
            f.writeLevel (s, 0.5f, 48);
        const auto kit = f.folder.getChildFile ("drumkit.xml");
        kit.replaceWithText (xml);
        return kit;
    }
}

TEST (HydrogenKit, ReadsLayersSoftestFirstInEveryWrittenForm)
{
    struct Case
    {
        const char* what;
        const char* xml;
    };
    // The same kit three ways: layers listed loudest first (as the kits do),
    // with the namespace; inside an instrument component; and a second
    // instrument in the oldest form, one file on the instrument itself.
    const Case cases[] = {
        { "layers, with the namespace",
          R"(<drumkit_info xmlns="http://www.hydrogen-music.org/drumkit"><name>Test Kit</name><instrumentList>
               <instrument><id>0</id><name>Snare Rock</name>
                 <layer><filename>hard.wav</filename><min>0.5</min><max>1</max><gain>0.8</gain></layer>
                 <layer><filename>soft.wav</filename><min>0</min><max>0.5</max><gain>1</gain></layer>
               </instrument>
               <instrument><id>1</id><name>Kick</name><filename>kick.wav</filename></instrument>
             </instrumentList></drumkit_info>)" },
        { "layers in an instrument component, no namespace",
          R"(<drumkit_info><name>Test Kit</name><instrumentList>
               <instrument><id>0</id><name>Snare Rock</name><instrumentComponent><drumkitComponent>0</drumkitComponent>
                 <layer><filename>hard.wav</filename><min>0.5</min><max>1</max><gain>0.8</gain></layer>
                 <layer><filename>soft.wav</filename><min>0</min><max>0.5</max></layer>
               </instrumentComponent></instrument>
               <instrument><id>1</id><name>Kick</name><filename>kick.wav</filename></instrument>
             </instrumentList></drumkit_info>)" },
    };

    // Each case gets a fresh folder, so files from one form cannot satisfy another.
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        SampleFolder f;
        juce::String error;
        const auto kit = readHydrogenKit (writeKit (f, c.xml, { "hard.wav", "soft.wav", "kick.wav" }), error);
        ASSERT_TRUE (kit.has_value()) << error;
        EXPECT_EQ (kit->name, "Test Kit");
        ASSERT_EQ (kit->instruments.size(), 2u);

        // The lowercase lookup still finds "Snare Rock", so the name match ignores case.
        const auto* snare = findInstrument (*kit, "snare rock");
        ASSERT_NE (snare, nullptr);
        ASSERT_EQ (snare->layers.size(), 2u);
        // The XML lists hard.wav first, but the reader orders layers softest first.
        EXPECT_EQ (snare->layers[0].file.getFileName(), "soft.wav");
        EXPECT_EQ (snare->layers[1].file.getFileName(), "hard.wav");
        EXPECT_FLOAT_EQ (snare->layers[1].minVelocity, 0.5f);
        EXPECT_FLOAT_EQ (snare->layers[1].gain, 0.8f);
        // In the component form the soft layer has no gain element, yet reads 1.0, so a missing
        // gain counts as 1.
        EXPECT_FLOAT_EQ (snare->layers[0].gain, 1.0f);

        const auto* kick = findInstrument (*kit, "Kick");
        ASSERT_NE (kick, nullptr);
        ASSERT_EQ (kick->layers.size(), 1u);
        // The oldest form's single filename on the instrument becomes one layer, resolved against
        // the kit's folder.
        EXPECT_EQ (kick->layers[0].file, f.folder.getChildFile ("kick.wav"));
    }
}

TEST (HydrogenKit, LeavesOutMissingSamplesAndRefusesWhatIsNotAKit)
{
    SampleFolder f;
    juce::String error;
    // Only here.wav is written. Tom keeps one of its two layers, and Empty, with no existing file,
    // is dropped.
    const auto kit = readHydrogenKit (writeKit (f, R"(<drumkit_info><name>K</name><instrumentList>
            <instrument><name>Tom</name><layer><filename>gone.wav</filename></layer><layer><filename>here.wav</filename></layer></instrument>
            <instrument><name>Empty</name><layer><filename>also-gone.wav</filename></layer></instrument>
        </instrumentList></drumkit_info>)", { "here.wav" }), error);
    ASSERT_TRUE (kit.has_value()) << error;
    ASSERT_EQ (kit->instruments.size(), 1u) << "an instrument without one existing sample is left out";
    EXPECT_EQ (kit->instruments[0].layers.size(), 1u);

    const struct
    {
        const char* what;
        const char* xml;
    } refused[] = {
        { "not XML", "not a kit at all" },
        { "another XML document", "<song><name>x</name></song>" },
        { "a kit without a sample", "<drumkit_info><name>K</name><instrumentList><instrument><name>A</name></instrument></instrumentList></drumkit_info>" },
    };
    // Each refused document is written as drumkit.xml in its own folder. The error must name that
    // file so a user can tell which kit failed.
    for (const auto& r : refused)
    {
        SCOPED_TRACE (r.what);
        SampleFolder g;
        error.clear();
        EXPECT_FALSE (readHydrogenKit (writeKit (g, r.xml, {}), error).has_value());
        EXPECT_TRUE (error.contains ("drumkit.xml")) << error;
    }
    // A kit file that does not exist is refused too; its error text is not checked.
    EXPECT_FALSE (readHydrogenKit (f.folder.getChildFile ("missing.xml"), error).has_value());
}
