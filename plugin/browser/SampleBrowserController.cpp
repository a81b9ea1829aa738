/*
 * Drives the sample browser overlay. The constructor ties each list box to a column model and each
 * button to an action; SampleBrowserNavigation holds the listings and selections, and showColumns
 * copies them into the four column lists. Opening refills the BIN from the loaded set, lays out
 * and shows the components, and focuses the first column. Closing only clears state flags and
 * repaints; releaseListingsAfterFade frees the listings later. While rebuildingColumns is set,
 * selection callbacks are ignored, so selections made in code are not taken as user choices. Menus
 * run asynchronously and act only if the window still exists.
 */
#include "browser/SampleBrowserController.h"

#include "core/EditorConnection.h"
#include "editor/ComponentProperties.h"
#include "editor/EditorState.h"

namespace vembrik
{

namespace
{
    // Keyboard focus only reaches a list that is on screen; a window that is
    // not (being built, or drawn off screen) keeps no focus to give.
    void giveFocusTo (juce::Component& list)
    {
        if (list.isShowing())
            list.grabKeyboardFocus();
    }
}

SampleBrowserController::SampleBrowserController (juce::Component& w, SampleBrowserComponents& components,
                                                  EditorState& s, EditorConnection& c,
                                                  std::function<void()> closeOthers, BrowserPlatform platform)
    : window (w), ui (components), state (s), connection (c), closeOtherOverlays (std::move (closeOthers)),
      navigation (std::move (platform))
{
    // Column list i gets columnModels[i], whose index is i, so a model's callbacks name the column
    // they came from. The models belong to the controller, which is why the destructor detaches
    // them.
    for (size_t i = 0; i < columnModels.size(); ++i)
        ui.columnLists[i].setModel (&columnModels[i]);
    ui.binList.setModel (&binModel);

    // These lambdas capture this. The destructor resets them, so a click after the controller is
    // gone does nothing.
    ui.backButton.onClick = [this] { goBack(); };
    ui.upButton.onClick = [this] { goUp(); };
    ui.placesButton.onClick = [this] { showSampleBrowserPlacesMenu(); };
    ui.previewButton.onClick = [this] { togglePreview(); };
    ui.pathBar.onClick = [this] { showSampleBrowserPathMenu(); };
    ui.addSelectedButton.onClick = [this] { addSelectedToBin(); };
    ui.addAllButton.onClick = [this] { addAllToBin(); };
    ui.removeButton.onClick = [this] { removeFromBin(); };
    ui.clearButton.onClick = [this] { clearBin(); };
    ui.loadBinButton.onClick = [this] { loadBin(); };
    ui.cancelButton.onClick = [this] { cancel(); };
}

SampleBrowserController::~SampleBrowserController()
{
    // The lists outlive their models.
    for (auto& list : ui.columnLists)
        list.setModel (nullptr);
    ui.binList.setModel (nullptr);
    // The path bar is not one of the TextButtons, so its callback is cleared separately below.
    for (auto* b : ui.buttons())
        b->onClick = nullptr;
    ui.pathBar.onClick = nullptr;
}

void SampleBrowserController::setScale (UiScale s)
{
    scale = s;
    // The look-and-feel of the popup menus follows the same scale factor that sizes the rows and
    // the menu items.
    popupLookAndFeel.setScaleFactor (s.factor());
}

bool SampleBrowserController::isLoadedFile (const juce::File& file) const
{
    // A path only counts as loaded while it still exists as a file. It is matched against the
    // loaded set by its full path string.
    return file.existsAsFile() && connection.getSelectedSampleFiles().contains (file.getFullPathName());
}

//==============================================================================
void SampleBrowserController::toggle()
{
    if (state.browserOpen)
        close();
    else
        open();
}

void SampleBrowserController::open()
{
    // The start folder is the current browser folder if it still exists, else the last directory,
    // else the platform root or home.
    const auto start = navigation.startFolder (connection.getLastDirectory());
    // closeOtherOverlays may be an empty std::function, so it is tested before the call.
    if (closeOtherOverlays)
        closeOtherOverlays();
    state.browserOpen = true;

    // The BIN starts as the loaded set: edits made since the last opening
    // without LOAD BIN are gone.
    bin.refillFromLoaded (connection.getSelectedSampleFiles());
    // updateBinList (true) is told to deselect, so the row chosen by refillFromLoaded is saved
    // here and written back after the refill.
    const auto rememberedRow = bin.selectedRow;
    // Back must not reach folders visited in an earlier opening of the browser.
    navigation.clearHistory();

    // Nothing goes into the history here. If the start folder is not a directory, the columns keep
    // their old content.
    openSampleBrowserDirectory (start, false);
    // This is called again because showColumns only lays out after a successful open.
    updateSampleBrowserBounds();

    for (auto* c : ui.all())
        if (c != &ui.binList)
        {
            // Components start at the current fade amount rather than fully opaque, so they fade
            // in together with the overlay.
            c->setAlpha (state.browserAmount);
            c->setVisible (true);
        }

    ui.binList.setAlpha (state.browserAmount);
    ui.binList.setVisible (true);
    updateBinList (true);
    bin.selectedRow = rememberedRow;
    selectBinRow (rememberedRow);

    // The first column gets focus only if it is already on screen.
    giveFocusTo (ui.columnLists[0]);
    refreshSampleBrowserControls();
    window.repaint (state.browserArea);
}

void SampleBrowserController::close()
{
    state.browserOpen = false;
    // The drag highlight and the BIN frame are cleared so neither is drawn while the overlay fades
    // out. The components themselves stay visible.
    state.browserDragOver = false;
    state.binFrameArea = {};
    window.repaint (state.browserArea);
}

void SampleBrowserController::releaseListingsAfterFade()
{
    // Runs at most once per closing. It waits until the browser is closed and the fade is nearly
    // done, and skips when the listings were already released; showColumns resets the flag.
    if (state.browserOpen || state.browserAmount > 0.01f || listingsReleased)
        return;

    navigation.releaseListings();
    // The now-empty lists may report deselection, and that must not count as a user choice.
    const juce::ScopedValueSetter<bool> rebuilding (rebuildingColumns, true);
    for (auto& list : ui.columnLists)
        list.updateContent();
    listingsReleased = true;
}

//==============================================================================
void SampleBrowserController::openSampleBrowserDirectory (const juce::File& folder, bool addToHistory)
{
    // openDirectory returns false for an empty path or a non-folder, and then the columns stay as
    // they were.
    if (navigation.openDirectory (folder, addToHistory))
        showColumns();
}

void SampleBrowserController::showColumns()
{
    // Marks the listings as present, so the next fade-out releases them again.
    listingsReleased = false;
    {
        // The lists report the selections made here; they are not the user's.
        const juce::ScopedValueSetter<bool> rebuilding (rebuildingColumns, true);
        for (size_t i = 0; i < ui.columnLists.size(); ++i)
        {
            auto& list = ui.columnLists[i];
            list.updateContent();
            list.deselectAllRows();
            // -1 means nothing is selected in that column. The two true arguments select the row
            // without scrolling to it and drop any other selection first.
            if (navigation.columnSelectedRows[i] >= 0)
                list.selectRow (navigation.columnSelectedRows[i], true, true);
            list.repaint();
        }
    }
    ui.pathBar.setPathText (navigation.browserFolder.getFullPathName());
    refreshSampleBrowserControls();
    // The layout also writes binFrameArea, so it only runs while the browser is open.
    if (state.browserOpen)
        updateSampleBrowserBounds();
}

void SampleBrowserController::handleSampleBrowserRowSelected (int columnIndex, int row, bool isDoubleClick)
{
    // Selections reported while the columns are being rebuilt come from the code above, not from
    // the user.
    if (rebuildingColumns)
        return;
    // The BIN has its own index. Any other value outside the column range is ignored.
    if (columnIndex == SampleBrowserColumnModel::binIndex)
        handleBinSelection (row);
    else if (columnIndex >= 0 && columnIndex < SampleBrowserNavigation::columnCount)
        handleColumnSelection (columnIndex, row, isDoubleClick);
}

void SampleBrowserController::handleColumnSelection (int column, int row, bool isDoubleClick)
{
    // chooseColumnRow has already recorded the row and made the column active. It returns none for
    // an invalid row or an unsupported file.
    switch (navigation.chooseColumnRow (column, row))
    {
        case SampleBrowserNavigation::RowChoice::none:
            return;

        case SampleBrowserNavigation::RowChoice::folderOpened:
            // Navigation has already opened the folder, so only the list boxes need refreshing.
            showColumns();
            return;

        case SampleBrowserNavigation::RowChoice::audioFileChosen:
            // The bar always names the folder, never the file.
            ui.pathBar.setPathText (navigation.browserFolder.getFullPathName());
            // Auto-preview plays a file as soon as it is selected. A double-click also stages it
            // in the BIN.
            if (navigation.autoPreview)
                preview (navigation.focusedFile);
            if (isDoubleClick)
                addFocusedFileToBin();
            else
                refreshSampleBrowserControls();
            return;
    }
}

void SampleBrowserController::preview (const juce::File& file)
{
    connection.previewSampleFile (file);
}

juce::ListBox* SampleBrowserController::listFor (int listIndex)
{
    // Maps a navigation list index to its list box. An unknown index gives null.
    if (listIndex == SampleBrowserNavigation::binListIndex)
        return &ui.binList;
    if (listIndex >= 0 && listIndex < SampleBrowserNavigation::columnCount)
        return &ui.columnLists[(size_t) listIndex];
    return nullptr;
}

void SampleBrowserController::restoreSampleBrowserListFocus()
{
    if (! state.browserOpen)
        return;

    // Focus goes first to the active list if it is visible. Otherwise it goes to the deepest
    // visible column with a selection, checking columns 3 down to 1. Column 0 is the last choice.
    if (auto* list = listFor (navigation.activeList); list != nullptr && list->isVisible())
    {
        giveFocusTo (*list);
        return;
    }
    for (int i = SampleBrowserNavigation::columnCount - 1; i >= 1; --i)
        if (ui.columnLists[(size_t) i].isVisible() && navigation.columnSelectedRows[(size_t) i] >= 0)
        {
            giveFocusTo (ui.columnLists[(size_t) i]);
            return;
        }
    if (ui.columnLists[0].isVisible())
        giveFocusTo (ui.columnLists[0]);
}

void SampleBrowserController::updateSampleBrowserBounds()
{
    // With an empty area no layout is made, and the components keep their old bounds.
    if (auto layout = computeSampleBrowserLayout (state.browserArea, scale))
    {
        ui.applyLayout (*layout);
        // The frame is only reported while open, so a closed browser draws no BIN frame.
        state.binFrameArea = state.browserOpen ? layout->binFrame : juce::Rectangle<int>();
    }
}

void SampleBrowserController::refreshSampleBrowserControls()
{
    const auto active = navigation.activeList;
    // When the active list is the BIN or none, the column selection passed on is empty.
    const auto activeColumnSelection = active >= 0 && active < SampleBrowserNavigation::columnCount
                                           ? ui.columnLists[(size_t) active].getSelectedRows()
                                           : juce::SparseSet<int>();
    availability = computeBrowserAvailability (navigation, bin, activeColumnSelection, ui.binList.getSelectedRows(),
                                               ! connection.getSelectedSampleFiles().isEmpty());

    const std::pair<juce::TextButton*, bool> buttons[] = {
        { &ui.backButton, availability.back },           { &ui.upButton, availability.up },
        { &ui.placesButton, availability.places },       { &ui.previewButton, availability.preview },
        { &ui.addSelectedButton, availability.addSelected }, { &ui.addAllButton, availability.addAll },
        { &ui.removeButton, availability.remove },       { &ui.clearButton, availability.clear },
        { &ui.loadBinButton, availability.loadBin },     { &ui.cancelButton, availability.cancel } };
    for (const auto& [button, available] : buttons)
    {
        // Clicks always reach the actions, which check their own conditions.
        button->setEnabled (true);
        // A button that lacks the property counts as available. It is repainted only when its flag
        // actually changes.
        if ((bool) button->getProperties().getWithDefault (props::browserActionAvailable, true) != available)
        {
            button->getProperties().set (props::browserActionAvailable, available);
            button->repaint();
        }
    }
}

void SampleBrowserController::goBack()
{
    if (navigation.goBack())
        showColumns();
    // Focus returns to the lists whether or not a folder was opened.
    restoreSampleBrowserListFocus();
}

void SampleBrowserController::goUp()
{
    if (navigation.goUp())
        showColumns();
    restoreSampleBrowserListFocus();
}

void SampleBrowserController::togglePreview()
{
    // The PREVIEW button's toggle state becomes navigation's autoPreview, which
    // handleColumnSelection checks.
    navigation.autoPreview = ui.previewButton.getToggleState();
    restoreSampleBrowserListFocus();
}

//==============================================================================
void SampleBrowserController::showSampleBrowserPlacesMenu()
{
    // The places are looked up again each time, so folders that appeared or vanished are
    // reflected.
    const auto places = PlacesMenuFolders::find (connection.getLastDirectory(), navigation.getPlatform());
    auto menu = buildPlacesMenu (places);
    menu.setLookAndFeel (&popupLookAndFeel);

    // If the window is deleted before a choice is made, the SafePointer becomes null and the
    // callback does nothing. places is captured by value, so item ids map to the folders the menu
    // was built from.
    juce::Component::SafePointer<juce::Component> alive (&window);
    menu.showMenuAsync (juce::PopupMenu::Options()
                            .withTargetComponent (&ui.placesButton)
                            .withStandardItemHeight (scale.px (22))
                            .withMinimumWidth (scale.px (150)),
                        [this, alive, places] (int result)
                        {
                            // A result of 0 means the menu was dismissed.
                            if (alive != nullptr && result != 0)
                                choosePlace (result, places);
                        });
}

void SampleBrowserController::choosePlace (int itemId, const PlacesMenuFolders& places)
{
    // The folder is checked again because it may have vanished while the menu was open.
    if (const auto folder = places.folderFor (itemId); folder.isDirectory())
        openSampleBrowserDirectory (folder, true);
    restoreSampleBrowserListFocus();
}

void SampleBrowserController::showSampleBrowserPathMenu()
{
    // Without a current folder there is no chain to list.
    if (! navigation.browserFolder.isDirectory())
        return;

    // The chain is captured by value in the callback, so result ids keep matching the items that
    // were shown.
    const auto chain = navigation.pathChain();
    auto menu = buildPathMenu (chain, navigation.browserFolder);
    menu.setLookAndFeel (&popupLookAndFeel);

    juce::Component::SafePointer<juce::Component> alive (&window);
    menu.showMenuAsync (juce::PopupMenu::Options()
                            .withTargetComponent (&ui.pathBar)
                            .withStandardItemHeight (scale.px (22))
                            .withMinimumWidth (scale.px (180)),
                        [this, alive, chain] (int result)
                        {
                            if (alive != nullptr && result != 0)
                                choosePathMenuItem (result, chain);
                        });
}

void SampleBrowserController::choosePathMenuItem (int result, const juce::Array<juce::File>& chain)
{
    // Ids below the first path item (0 for dismissed) are ignored. folderForPathMenuResult returns
    // an empty File for ids past the chain.
    if (result < firstPathMenuItemId)
        return;
    if (const auto folder = folderForPathMenuResult (result, chain); folder != juce::File())
        openSampleBrowserDirectory (folder, true);
    restoreSampleBrowserListFocus();
}

} // namespace vembrik
