/*
 * Serves one list box per browser column, plus one for the BIN, from the controller's state: row
 * counts and contents come from its navigation or its BIN, picked by the column index, and
 * selections and double-clicks go back through one handler. The free painting functions draw rows
 * of both kinds, sharing the selection frame and the text placement.
 */
#include "browser/SampleBrowserColumnModel.h"

#include "browser/SampleBrowserController.h"
#include "editor/EditorPalette.h"

namespace vembrik
{

namespace
{
    // The highlight behind a selected row, inset by the row line width.
    void paintSelectedRowFrame (juce::Graphics& g, int width, int height, UiScale sc, juce::Colour fill, juce::Colour edge)
    {
        const auto line = (float) sc.lineWidth();
        const juce::Rectangle<float> frame (line, line, std::max ((float) width - 2.0f * line, 0.0f),
                                            std::max ((float) height - 2.0f * line, 0.0f));
        g.setColour (fill);
        g.fillRoundedRectangle (frame, sc (3));
        g.setColour (edge);
        g.drawRoundedRectangle (frame, sc (3), line);
    }

    void paintRowText (juce::Graphics& g, int width, int height, UiScale sc, const juce::String& text)
    {
        g.setFont (juce::Font (sc (10), juce::Font::plain));
        // Text starts 8 scaled pixels in and ends 18 before the right edge, clear of the folder
        // chevron drawn between 11 and 8 pixels from that edge; the last argument shortens long
        // names with an ellipsis.
        g.drawText (text, sc.px (8), 0, width - sc.px (18), height, juce::Justification::centredLeft, true);
    }
}

SampleBrowserColumnModel::SampleBrowserColumnModel (SampleBrowserController& o, int index)
    : owner (o), columnIndex (index)
{
}

int SampleBrowserColumnModel::getNumRows()
{
    if (columnIndex == binIndex)
        return owner.getBin().size();
    return owner.getNavigation().rowCount (columnIndex);
}

void SampleBrowserColumnModel::paintListBoxItem (int row, juce::Graphics& g, int width, int height, bool rowIsSelected)
{
    const auto& platform = owner.getNavigation().getPlatform();
    if (columnIndex == binIndex)
    {
        // A row outside the BIN paints nothing.
        if (! owner.getBin().isValidRow (row))
            return;
        const auto& file = owner.getBin().getFiles().getReference (row);
        paintBinRow (g, width, height, rowIsSelected, browserDisplayName (file, platform), owner.isLoadedFile (file),
                     owner.getScale());
        return;
    }

    // An empty name shows as the platform's root name.
    if (const auto* entry = owner.getNavigation().entryAt (columnIndex, row))
        paintBrowserColumnRow (g, width, height, rowIsSelected,
                               entry->name.isEmpty() ? platform.rootDisplayName : entry->name,
                               entry->isFolder, owner.getScale());
}

void SampleBrowserColumnModel::listBoxItemDoubleClicked (int row, const juce::MouseEvent&)
{
    // Double-clicks and selection changes share one handler; the last argument tells them apart.
    owner.handleSampleBrowserRowSelected (columnIndex, row, true);
}

void SampleBrowserColumnModel::selectedRowsChanged (int lastRowSelected)
{
    owner.handleSampleBrowserRowSelected (columnIndex, lastRowSelected, false);
}

void paintBrowserColumnRow (juce::Graphics& g, int width, int height, bool selected, const juce::String& name,
                            bool isFolder, UiScale sc)
{
    auto text = selected ? palette::cream : (isFolder ? palette::browserFolderText : palette::cream);
    if (selected)
        paintSelectedRowFrame (g, width, height, sc, palette::browserRowFill, palette::browserRowEdge);

    g.setColour (text);
    paintRowText (g, width, height, sc, name);

    if (isFolder)
    {
        const auto w = (float) width, mid = (float) height / 2.0f;
        juce::Path chevron;
        chevron.startNewSubPath (w - sc (11), mid - sc (3.5f));
        chevron.lineTo (w - sc (8), mid);
        chevron.lineTo (w - sc (11), mid + sc (3.5f));
        // The chevron is drawn more opaque on a selected row than on others.
        g.setColour (text.withAlpha ((juce::uint8) (selected ? 0xD9 : 0x8C)));
        g.strokePath (chevron, juce::PathStrokeType ((float) sc.lineWidth()));
    }
}

void paintBinRow (juce::Graphics& g, int width, int height, bool selected, const juce::String& name, bool loaded,
                  UiScale sc)
{
    if (selected)
        paintSelectedRowFrame (g, width, height, sc, palette::binRowFill, palette::binRowEdge);

    g.setColour (selected ? palette::cream : palette::copper);
    // A file loaded in the matrix gets a marker prefixed to its name.
    paintRowText (g, width, height, sc, loaded ? juce::String (juce::CharPointer_UTF8 ("\xe2\x9c\x93 ")) + name : name);
}

} // namespace vembrik
