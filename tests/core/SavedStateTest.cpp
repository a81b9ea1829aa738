/*
 * Checks the saved state block: what getStateInformation writes ("VC2!", a little-endian length,
 * one line of XML and a trailing zero byte) and how setStateInformation reads it back. The tests
 * cover the six attributes and their order, full round trips, fresh link identifiers for
 * duplicated instances, filtering of link selections and sample paths, the older single-sample
 * key, and blocks that must change nothing. wrap builds a block around any text, so restore can be
 * fed hand-written, old-format or broken XML; xmlOf strips the header and terminator off again.
 * Each test creates a Settings guard that points UiSettings at a temporary folder and deletes that
 * folder afterwards.
 */
#include "SampleFolder.h"
#include "core/PluginProcessor.h"
#include "core/UiSettings.h"

#include <gtest/gtest.h>

#include <random>

using namespace vembrik;
using namespace vembrik::testing;

namespace
{
    juce::MemoryBlock stateOf (NewProjectAudioProcessor& p)
    {
        juce::MemoryBlock block;
        p.getStateInformation (block);
        return block;
    }

    juce::String xmlOf (const juce::MemoryBlock& block)
    {
        // Skips the 4-byte magic and the 4-byte length, then drops the trailing zero. A 50-byte
        // block thus yields 41 bytes of text. It assumes the layout checked in the first test.
        return juce::String::fromUTF8 (static_cast<const char*> (block.getData()) + 8, (int) block.getSize() - 9);
    }

    // A state block around any XML text, as the framework wraps it.
    juce::MemoryBlock wrap (const juce::String& xml)
    {
        juce::MemoryBlock block;
        juce::MemoryOutputStream out (block, false);
        // The magic goes first; the block is only accepted with it, as the wrong-magic case shows.
        out.write ("VC2!", 4);
        // The length counts UTF-8 bytes, not characters, so non-ASCII paths keep the field
        // consistent; writeInt stores it little-endian.
        out.writeInt ((int) xml.getNumBytesAsUTF8());
        out.write (xml.toRawUTF8(), xml.getNumBytesAsUTF8());
        // The trailing zero matches the framework's own blocks, so xmlOf's size-9 arithmetic also
        // holds for wrapped blocks.
        out.writeByte (0);
        return block;
    }

    void restore (NewProjectAudioProcessor& p, const juce::MemoryBlock& block)
    {
        p.setStateInformation (block.getData(), (int) block.getSize());
    }

    // Upper-case hex matches the form the tests expect in saved identifiers and in the default
    // "INST-" names.
    juce::String hex (uint64_t id)  { return juce::String::toHexString ((juce::int64) id).toUpperCase(); }

    struct Settings
    {
        // Each guard gets its own fresh temporary folder. The constructor turns it into a
        // directory and redirects settings there, and the destructor removes it with everything
        // inside.
        juce::File folder = juce::File::createTempFile ("state-settings");
        Settings()  { folder.createDirectory(); UiSettings::overrideFolderForTests (folder); }
        ~Settings() { folder.deleteRecursively(); }
    };
}

TEST (SavedState, TheBlockIsTheFrameworksXmlWrapperWithSixAttributes)
{
    Settings settings;
    SampleFolder f;
    NewProjectAudioProcessor p;
    p.prepareToPlay (48000.0, 256);
    // Two layers make selectedSampleFiles hold two paths, so the test can check that they are
    // joined by a newline.
    ASSERT_TRUE (p.loadSampleLayers ({ f.writeLevel ("a_v1.wav", 0.2f), f.writeLevel ("a_v2.wav", 0.8f) }));
    // The padded name is saved trimmed, as "Snare Top".
    p.setInstanceLinkName ("  Snare Top  ");
    NewProjectAudioProcessor other;
    // A second live instance provides a real identifier to put in the selection attribute.
    p.setSelectedInstanceLinkIds ({ other.getInstanceLinkId() });

    const auto block = stateOf (p);
    ASSERT_GT (block.getSize(), 9u);
    const auto* bytes = static_cast<const uint8_t*> (block.getData());
    EXPECT_EQ (juce::String (reinterpret_cast<const char*> (bytes), 4), "VC2!");
    // The length field equals the total size less 4 bytes of magic, 4 of length and 1 trailing
    // zero.
    EXPECT_EQ (juce::ByteOrder::littleEndianInt (bytes + 4), (uint32_t) block.getSize() - 9);
    EXPECT_EQ (bytes[block.getSize() - 1], 0);

    const auto xml = xmlOf (block);
    EXPECT_TRUE (xml.startsWith ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>"));
    EXPECT_FALSE (xml.containsChar ('\n')) << "a single line";

    auto parsed = juce::parseXML (xml);
    ASSERT_NE (parsed, nullptr);
    EXPECT_EQ (parsed->getTagName(), "PARAMETERS");
    // One PARAM child per parameter: nineteen.
    EXPECT_EQ (parsed->getNumChildElements(), 19);
    EXPECT_EQ (parsed->getChildElement (0)->getTagName(), "PARAM");

    // Attribute order is part of the saved form, so it is compared name by name.
    const juce::StringArray order { "selectedSampleFiles", "lastDirectory", "instanceLinkId", "instanceLinkName",
                                    "uiScalePreset", "selectedInstanceLinkIds" };
    ASSERT_EQ (parsed->getNumAttributes(), 6);
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ (parsed->getAttributeName (i), order[i]);

    EXPECT_EQ (parsed->getStringAttribute ("selectedSampleFiles"),
               f.folder.getChildFile ("a_v1.wav").getFullPathName() + "\n" + f.folder.getChildFile ("a_v2.wav").getFullPathName());
    EXPECT_EQ (parsed->getStringAttribute ("lastDirectory"), f.folder.getFullPathName());
    EXPECT_EQ (parsed->getStringAttribute ("instanceLinkId"), hex (p.getInstanceLinkId()));
    EXPECT_EQ (parsed->getStringAttribute ("instanceLinkName"), "Snare Top");
    EXPECT_EQ (parsed->getStringAttribute ("uiScalePreset"), "0");
    EXPECT_EQ (parsed->getStringAttribute ("selectedInstanceLinkIds"), hex (other.getInstanceLinkId()));
}

TEST (SavedState, RoundTripInOneInstanceKeepsEverything)
{
    Settings settings;
    SampleFolder f;
    NewProjectAudioProcessor p;
    p.prepareToPlay (48000.0, 256);
    ASSERT_TRUE (p.loadSampleLayers ({ f.writeLevel ("k_v1.wav", 0.3f) }));
    p.setInstanceLinkName ("Kick In");
    // The fixed seed makes the random parameter values the same on every run.
    std::mt19937 random (3);
    for (auto* parameter : p.getParameters())
        parameter->setValueNotifyingHost (std::uniform_real_distribution<float> (0.0f, 1.0f) (random));

    const auto id = p.getInstanceLinkId();
    const auto block = stateOf (p);
    juce::StringArray before;
    // Values are compared as display text, which sidesteps exact float comparison after a
    // normalised round trip.
    for (auto* parameter : p.getParameters())
        before.add (parameter->getText (parameter->getValue(), 100));

    // Resetting to defaults first means only restore can bring the random values back.
    for (auto* parameter : p.getParameters())
        parameter->setValueNotifyingHost (parameter->getDefaultValue());
    restore (p, block);

    EXPECT_EQ (p.getInstanceLinkId(), id);
    EXPECT_EQ (p.getInstanceLinkName(), "Kick In");
    EXPECT_EQ (p.selectedSampleFiles, juce::StringArray (f.folder.getChildFile ("k_v1.wav").getFullPathName()));
    for (int i = 0; i < p.getParameters().size(); ++i)
        EXPECT_EQ (p.getParameters()[i]->getText (p.getParameters()[i]->getValue(), 100), before[i]) << i;
    // Saving again must produce exactly the same XML, so a restore adds nothing and loses nothing.
    EXPECT_EQ (xmlOf (stateOf (p)), xmlOf (block));
}

TEST (SavedState, ADuplicatedTrackGetsAnIdentifierOfItsOwn)
{
    Settings settings;
    // Runs once with the default name and once with a custom name.
    for (bool customName : { false, true })
    {
        NewProjectAudioProcessor a;
        if (customName)
            a.setInstanceLinkName ("Tom 1");
        const auto block = stateOf (a);

        NewProjectAudioProcessor b;
        restore (b, block);
        // While the instance that saved the block still exists, restoring it elsewhere must not
        // take its identifier.
        EXPECT_NE (b.getInstanceLinkId(), a.getInstanceLinkId());
        // The default name is "INST-" plus the identifier's last four hex digits, zero-padded to
        // four: an identifier of 0x3F gives "INST-003F". It follows the new identifier, while a
        // custom name is kept.
        EXPECT_EQ (b.getInstanceLinkName(), customName ? juce::String ("Tom 1")
                                                       : "INST-" + hex (b.getInstanceLinkId()).paddedLeft ('0', 4).getLastCharacters (4));
        EXPECT_EQ (a.getInstanceLinkName(), customName ? juce::String ("Tom 1")
                                                       : "INST-" + hex (a.getInstanceLinkId()).paddedLeft ('0', 4).getLastCharacters (4));
    }

    // Once the original is gone, a reopened project gets the saved identifier back.
    juce::MemoryBlock saved;
    uint64_t savedId = 0;
    {
        NewProjectAudioProcessor original;
        savedId = original.getInstanceLinkId();
        saved = stateOf (original);
    }
    NewProjectAudioProcessor reopened;
    restore (reopened, saved);
    EXPECT_EQ (reopened.getInstanceLinkId(), savedId);
}

TEST (SavedState, SelectionIsFilteredAndLimited)
{
    Settings settings;
    NewProjectAudioProcessor p;
    juce::StringArray ids;
    ids.add (hex (p.getInstanceLinkId()));
    // Seventeen padded identifiers (A001 to A011 in hex) are added after the instance's own one,
    // followed by "0" and an empty entry.
    for (int i = 1; i <= 17; ++i)
        ids.add (" " + hex (0xA000 + (uint64_t) i) + " ");
    ids.add ("0");
    ids.add ("");
    const auto block = wrap ("<?xml version=\"1.0\" encoding=\"UTF-8\"?><PARAMETERS selectedInstanceLinkIds=\""
                             + ids.joinIntoString (",") + "\"/>");
    restore (p, block);

    const auto selection = p.getSelectedInstanceLinkIds();
    // The instance's own identifier, "0" and the empty entry are dropped and the padding is
    // trimmed. Of the seventeen that remain, the first sixteen are kept, in order.
    ASSERT_EQ (selection.size(), 16u);
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ (selection[(size_t) i], 0xA000u + (uint64_t) i + 1);
}

TEST (SavedState, SampleFilesThatNoLongerExistAreLeftOut)
{
    Settings settings;
    SampleFolder f, other;
    NewProjectAudioProcessor p;
    p.prepareToPlay (48000.0, 256);
    juce::Array<juce::File> files;
    for (int v = 1; v <= 5; ++v)
        files.add (f.writeLevel ("s_v" + juce::String (v) + ".wav", 0.1f * (float) v));
    ASSERT_TRUE (p.loadSampleLayers (files));
    const auto block = stateOf (p);

    // Deleting the first and fourth of five files leaves three on disk.
    files[0].deleteFile();
    files[3].deleteFile();
    NewProjectAudioProcessor q;
    q.prepareToPlay (48000.0, 256);
    // A different lastDirectory set beforehand shows that restore replaces it with the saved
    // folder.
    q.lastDirectory = other.folder.getFullPathName();
    restore (q, block);
    // The layer shape reflects only the three files that still exist, and the first one kept is
    // the second written.
    EXPECT_EQ (q.getSampleMappingShape(), std::make_pair (3, 1));
    EXPECT_EQ (q.selectedSampleFiles[0], files[1].getFullPathName());
    EXPECT_EQ (q.lastDirectory, f.folder.getFullPathName());

    // With none left, the samples loaded before the restore stay.
    for (auto& file : files)
        file.deleteFile();
    NewProjectAudioProcessor r;
    r.prepareToPlay (48000.0, 256);
    // keep.wav is loaded before the restore, so it is still there when every saved file is gone.
    ASSERT_TRUE (r.loadSampleLayers ({ other.writeLevel ("keep.wav", 0.5f) }));
    restore (r, block);
    EXPECT_EQ (r.selectedSampleFiles, juce::StringArray (other.folder.getChildFile ("keep.wav").getFullPathName()));
}

TEST (SavedState, AnOlderBlockWithOneSampleFileLoadsIt)
{
    Settings settings;
    SampleFolder f;
    const auto file = f.writeLevel ("old.wav", 0.5f);
    NewProjectAudioProcessor p;
    p.prepareToPlay (48000.0, 256);
    // The older singular key selectedSampleFile, together with an out-of-range scale preset of 7.
    restore (p, wrap ("<?xml version=\"1.0\" encoding=\"UTF-8\"?><PARAMETERS selectedSampleFile=\"" + file.getFullPathName()
                      + "\" uiScalePreset=\"7\"/>"));
    EXPECT_EQ (p.selectedSampleFiles, juce::StringArray (file.getFullPathName()));
    // The preset index is shared and static, so it is read through the class rather than through
    // the instance.
    EXPECT_EQ (NewProjectAudioProcessor::getSharedUiScalePresetIndex().load(), 2) << "a preset of 7 is limited to 2";
}

TEST (SavedState, TheOlderSampleKeyCountsOnlyWithoutAList)
{
    Settings settings;
    SampleFolder f;
    const auto old = f.writeLevel ("old.wav", 0.5f);
    const auto fresh = f.writeLevel ("new.wav", 0.5f);
    const auto keep = f.writeLevel ("keep.wav", 0.5f);
    const auto gone = f.folder.getChildFile ("gone.wav").getFullPathName();

    struct Case { const char* what; const char* listAttribute; juce::String list; juce::File expected; };
    // Any selectedSampleFiles value that is present and not empty decides on its own, even blank
    // lines or missing files. In those cases the layers already loaded stay. Only an empty or
    // absent list lets the older key load.
    const Case cases[] = {
        { "a list of missing files decides alone", "selectedSampleFiles", gone, keep },
        { "a list of blank lines is still a list", "selectedSampleFiles", " \n ", keep },
        { "a list of existing files wins", "selectedSampleFiles", fresh.getFullPathName(), fresh },
        { "an empty list falls back", "selectedSampleFiles", {}, old },
        { "no list falls back", "unrelated", gone, old },
    };

    for (const auto& c : cases)
    {
        NewProjectAudioProcessor p;
        p.prepareToPlay (48000.0, 256);
        // keep.wav is preloaded so that a case which loads nothing shows it unchanged.
        ASSERT_TRUE (p.loadSampleLayers ({ keep }));
        // Built with XmlElement so the paths and newline values are escaped as the framework would
        // write them.
        auto xml = juce::XmlElement ("PARAMETERS");
        xml.setAttribute (c.listAttribute, c.list);
        xml.setAttribute ("selectedSampleFile", old.getFullPathName());
        restore (p, wrap (xml.toString()));
        EXPECT_EQ (p.selectedSampleFiles.joinIntoString ("\n"), c.expected.getFullPathName()) << c.what;
    }
}

TEST (SavedState, ASaveNeverCarriesTheOlderSampleKeyOn)
{
    Settings settings;
    SampleFolder f;
    const auto old = f.writeLevel ("old.wav", 0.5f);
    NewProjectAudioProcessor p;
    p.prepareToPlay (48000.0, 256);
    restore (p, wrap ("<?xml version=\"1.0\" encoding=\"UTF-8\"?><PARAMETERS selectedSampleFile=\"" + old.getFullPathName() + "\"/>"));
    ASSERT_EQ (p.selectedSampleFiles, juce::StringArray (old.getFullPathName()));

    // The older block comes back in the current form only.
    auto parsed = juce::parseXML (xmlOf (stateOf (p)));
    ASSERT_NE (parsed, nullptr);
    // After the older key has been read, the next save writes only the plural list.
    EXPECT_FALSE (parsed->hasAttribute ("selectedSampleFile"));
    EXPECT_EQ (parsed->getStringAttribute ("selectedSampleFiles"), old.getFullPathName());

    // Samples the user cleared after that restore stay cleared in the next project.
    p.clearSampleLayers();
    const auto cleared = stateOf (p);
    NewProjectAudioProcessor q;
    q.prepareToPlay (48000.0, 256);
    restore (q, cleared);
    EXPECT_EQ (q.getSampleMappingShape(), std::make_pair (0, 0));
    EXPECT_TRUE (q.selectedSampleFiles.isEmpty());
}

TEST (SavedState, TheNextSaveWritesCurrentValuesWhateverTheRestoredTreeCarried)
{
    Settings settings;
    NewProjectAudioProcessor p;
    // An unknown attribute, an unreadable identifier, a blank name and a relative folder are each
    // discarded or replaced by the restore.
    restore (p, wrap ("<?xml version=\"1.0\" encoding=\"UTF-8\"?><PARAMETERS extra=\"1\" instanceLinkId=\"zz\" "
                      "instanceLinkName=\"  \" lastDirectory=\"relative/folder\"/>"));
    auto parsed = juce::parseXML (xmlOf (stateOf (p)));
    ASSERT_NE (parsed, nullptr);
    // The save carries the instance's real identifier, not the unreadable "zz".
    EXPECT_EQ (parsed->getStringAttribute ("instanceLinkId"), hex (p.getInstanceLinkId()));
    EXPECT_EQ (parsed->getStringAttribute ("instanceLinkName"), p.getInstanceLinkName());
    // The blank name is replaced by the default "INST-" form.
    EXPECT_TRUE (p.getInstanceLinkName().startsWith ("INST-"));
    EXPECT_EQ (p.lastDirectory, juce::String()) << "a relative folder is not taken";
}

TEST (SavedState, InvalidBlocksChangeNothing)
{
    Settings settings;
    SampleFolder f;
    NewProjectAudioProcessor p;
    p.prepareToPlay (48000.0, 256);
    ASSERT_TRUE (p.loadSampleLayers ({ f.writeLevel ("x.wav", 0.4f) }));
    p.setInstanceLinkName ("Room");
    p.parameters.getParameter ("mix")->setValueNotifyingHost (0.25f);
    const auto good = stateOf (p);

    // Copies the good block and overwrites bytes 4 to 7, least significant byte first, with the
    // given length.
    auto withLength = [&] (int32_t length)
    {
        auto b = good;
        auto* bytes = static_cast<uint8_t*> (b.getData());
        for (int i = 0; i < 4; ++i)
            bytes[4 + i] = (uint8_t) ((uint32_t) length >> (8 * i));
        return b;
    };
    auto cut = good;
    cut.setSize (good.getSize() / 2);   // the length still names the whole text
    auto wrongMagic = good;
    // Changing one byte of the magic is enough to make the block unrecognised.
    static_cast<char*> (wrongMagic.getData())[0] = 'X';
    std::mt19937 random (99);
    juce::MemoryBlock noise (4096);
    for (size_t i = 0; i < noise.getSize(); ++i)
        static_cast<uint8_t*> (noise.getData())[i] = (uint8_t) random();
    auto noiseWithMagic = noise;
    // Noise that starts with a valid magic gets past the first check and exercises the length and
    // XML handling.
    std::memcpy (noiseWithMagic.getData(), "VC2!", 4);

    struct Case { const char* what; juce::MemoryBlock block; };
    const Case cases[] = {
        { "empty", {} },
        { "eight bytes", juce::MemoryBlock (good.getData(), 8) },
        { "wrong magic", wrongMagic },
        { "zero length", withLength (0) },
        { "negative length", withLength (-5) },
        { "length beyond the block", cut },
        { "broken XML", wrap ("<?xml version=\"1.0\"?><PARAMETERS mix=\"1\"><PARAM") },
        { "not XML at all", wrap ("hello") },
        { "random bytes", noise },
        { "random bytes after the magic", noiseWithMagic },
        // The framework's reader recurses per level (this overflowed the
        // stack) and slows with the square of the escapes (this took minutes).
        { "60,000 nested elements", wrap ("<PARAMETERS>" + juce::String::repeatedString ("<a>", 60000) + juce::String::repeatedString ("</a>", 60000) + "</PARAMETERS>") },
        { "60,000 nested in an attribute's wake", wrap ("<PARAMETERS mix=\"a>b\">" + juce::String::repeatedString ("<a x='>'>", 60000) + "</PARAMETERS>") },
        { "a path list of 200,000 escapes", wrap ("<PARAMETERS selectedSampleFiles=\"" + juce::String::repeatedString ("/x&amp;y&#10;", 100000) + "\"/>") },
    };

    for (const auto& c : cases)
    {
        // After each bad block, the saved XML must still match the good state. A partial restore
        // would show up here as a difference.
        p.setStateInformation (c.block.getData(), (int) c.block.getSize());
        EXPECT_EQ (xmlOf (stateOf (p)), xmlOf (good)) << c.what;
    }
    // A null pointer with size zero must also leave the state untouched.
    p.setStateInformation (nullptr, 0);
    EXPECT_EQ (xmlOf (stateOf (p)), xmlOf (good));
}

// Inputs the fuzzer found; each once made the restore read out of bounds or
// never return.
TEST (SavedState, FuzzerFindingsAreIgnoredSafely)
{
    Settings settings;
    const auto folder = juce::File (VEMBRIK_SOURCE_DIR).getChildFile ("tests/fuzz/regressions");
    // Only files named state-* are used here; the parameter-* files belong to the parameter text
    // tests.
    const auto findings = folder.findChildFiles (juce::File::findFiles, false, "state-*");
    ASSERT_FALSE (findings.isEmpty());

    NewProjectAudioProcessor p;
    // The snapshot of an untouched instance is what every finding must leave unchanged.
    const auto before = xmlOf (stateOf (p));
    for (const auto& file : findings)
    {
        juce::MemoryBlock block;
        ASSERT_TRUE (file.loadFileAsData (block));
        restore (p, block);
        EXPECT_EQ (xmlOf (stateOf (p)), before) << file.getFileName();
    }

    // Absurd stored values are limited, not misread.
    NewProjectAudioProcessor q;
    restore (q, wrap ("<?xml version=\"1.0\"?><PARAMETERS><PARAM id=\"mix\" value=\"1e99999999999\"/>"
                      "<PARAM id=\"output\" value=\"-99999999999999999999999\"/></PARAMETERS>"));
    // Stored values beyond the range clamp to the normalised ends, 1 for mix and 0 for output,
    // instead of being rejected or wrapping.
    EXPECT_EQ (q.parameters.getParameter ("mix")->getValue(), 1.0f);
    EXPECT_EQ (q.parameters.getParameter ("output")->getValue(), 0.0f);

    // A multi-byte sequence cut by the end of the text, and bytes that are not UTF-8.
    for (const char* tail : { "\xE2\x82", "\xFF\xFE", "\xC3" })
        restore (p, wrap (juce::String ("<?xml version=\"1.0\"?><PARAMETERS lastDirectory=\"/x") + juce::String::fromUTF8 (tail, (int) std::strlen (tail))));
    // Checked once after all three tails; any of them taking effect would change the saved
    // lastDirectory.
    EXPECT_EQ (xmlOf (stateOf (p)), before);
}
