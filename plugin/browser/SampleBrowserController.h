#pragma once

#include "browser/SampleBin.h"
#include "browser/SampleBrowserColumnModel.h"
#include "browser/SampleBrowserComponents.h"
#include "browser/SampleBrowserMenus.h"
#include "browser/SampleBrowserNavigation.h"
#include "browser/SampleBrowserPopupLookAndFeel.h"
#include "editor/EditorScale.h"

#include <array>
#include <functional>

namespace vembrik
{

class EditorConnection;
struct EditorState;

// The sample browser at work in the window: opens and closes the overlay,
// mirrors the navigation and the BIN into the list boxes, runs the buttons,
// the menus and auto-preview, and keeps every button's availability current.
// Everything runs on the message thread.
class SampleBrowserController
{
public:
    SampleBrowserController (juce::Component& window, SampleBrowserComponents& components, EditorState& state,
                             EditorConnection& connection, std::function<void()> closeOtherOverlays,
                             BrowserPlatform platform = BrowserPlatform::forThisMachine());
    ~SampleBrowserController();

    // The window's scale, for the rows and the menus.
    void setScale (UiScale scale);
    UiScale getScale() const noexcept                          { return scale; }

    //==============================================================================
    // Opening and closing
    void toggle();                       // the SAMPLES button
    void open();
    void close();                        // keeps columns, BIN and history until the fade ends
    // One step of the refresh tick: after the fade-out the listings go.
    void releaseListingsAfterFade();

    //==============================================================================
    // Navigation and lists
    void openSampleBrowserDirectory (const juce::File& folder, bool addToHistory);
    void handleSampleBrowserRowSelected (int columnIndex, int row, bool isDoubleClick);
    void restoreSampleBrowserListFocus();
    void updateSampleBrowserBounds();
    void refreshSampleBrowserControls();
    void goBack();
    void goUp();
    void togglePreview();

    void showSampleBrowserPlacesMenu();
    void showSampleBrowserPathMenu();
    void choosePlace (int itemId, const PlacesMenuFolders& places);
    void choosePathMenuItem (int result, const juce::Array<juce::File>& chain);

    //==============================================================================
    // The BIN
    void addSelectedToBin();
    void addAllToBin();
    void removeFromBin();
    void clearBin();
    void loadBin();
    void cancel();
    // Files dropped on the open browser are staged, not loaded.
    void stageDroppedFiles (const juce::Array<juce::File>& files);
    // After the loaded set changed outside the browser (a drop on the matrix,
    // clearing all samples): the BIN shows the loaded set again.
    void followLoadedFiles();
    void emptyBin();

    //==============================================================================
    const SampleBrowserNavigation& getNavigation() const noexcept  { return navigation; }
    const SampleBin& getBin() const noexcept                       { return bin; }
    const BrowserButtonAvailability& getAvailability() const noexcept { return availability; }
    bool isLoadedFile (const juce::File& file) const;
    SampleBrowserPopupLookAndFeel& getPopupLookAndFeel() noexcept  { return popupLookAndFeel; }

private:
    void showColumns();
    void handleColumnSelection (int column, int row, bool isDoubleClick);
    void handleBinSelection (int row);
    void addFocusedFileToBin();
    void updateBinList (bool deselect);
    void selectBinRow (int row);
    juce::ListBox* listFor (int listIndex);
    void preview (const juce::File& file);
    // The ending every BIN action shares: the active list as before the
    // action, fresh availability, focus back in the lists.
    void finishBinAction (int savedActiveList);

    juce::Component& window;
    SampleBrowserComponents& ui;
    EditorState& state;
    EditorConnection& connection;
    std::function<void()> closeOtherOverlays;

    SampleBrowserNavigation navigation;
    SampleBin bin;
    BrowserButtonAvailability availability;
    UiScale scale;
    bool rebuildingColumns = false;
    bool listingsReleased = true;

    std::array<SampleBrowserColumnModel, SampleBrowserNavigation::columnCount> columnModels { {
        { *this, 0 }, { *this, 1 }, { *this, 2 }, { *this, 3 } } };
    SampleBrowserColumnModel binModel { *this, SampleBrowserColumnModel::binIndex };
    SampleBrowserPopupLookAndFeel popupLookAndFeel;

    JUCE_DECLARE_NON_COPYABLE (SampleBrowserController)
};

} // namespace vembrik
