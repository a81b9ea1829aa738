/*
 * Computes the rectangle of every browser part inside the browser area, scaled by UiScale. The
 * content is inset by 8 px. From top to bottom come a 20 px toolbar, a 6 px gap, the lists, a 6 px
 * gap and a 20 px path bar. The four folder columns take the left and the BIN the right. Each size
 * is clamped, so a small area yields narrow or zero-sized pieces rather than negative ones.
 */
#include "browser/SampleBrowserLayout.h"

namespace vembrik
{

namespace
{
    // Places fixed-width pieces left to right with gaps, each taking at most
    // what is left of the row.
    struct RowCursor
    {
        int x, right, y, height, gap;

        // Example: with x 44, right 50 and gap 4, take (30, true) moves x to 48, returns a width
        // of 2 (all that is left), and leaves x at 50.
        juce::Rectangle<int> take (int width, bool gapBefore)
        {
            if (gapBefore)
                x += std::min (std::max (right - x, 0), gap);
            const auto w = std::min (std::max (right - x, 0), width);
            juce::Rectangle<int> r { x, y, w, height };
            x += w;
            return r;
        }
    };
}

std::optional<SampleBrowserLayout> computeSampleBrowserLayout (juce::Rectangle<int> area, UiScale sc)
{
    if (area.getWidth() <= 0 || area.getHeight() <= 0)
        return {};

    SampleBrowserLayout l;
    const auto p = sc.px (8);
    const auto x0 = area.getX() + p, y0 = area.getY() + p;
    const auto w0 = std::max (area.getWidth() - 2 * p, 0), h0 = std::max (area.getHeight() - 2 * p, 0);

    // Rows: toolbar, lists, path bar at the bottom.
    const auto t = std::min (h0, sc.px (20));
    // Example with px(n) = n and h0 300: t is 20, a is 6, rest is 274, ph is 20, b is 6, and
    // listHeight is 248.
    const auto a = std::min (h0 - t, sc.px (6));
    const auto rest = h0 - t - a;
    const auto ph = std::min (rest, sc.px (20));
    const auto b = std::min (rest - ph, sc.px (6));
    const auto listHeight = rest - ph - b;
    const auto yL = y0 + t + a;
    l.pathBar = { x0, yL + listHeight + b, w0, ph };

    // Folder columns on the left, the BIN on the right.
    const auto u = sc.px (4);
    // The columns get at least 200 px and leave 220 + 4 for the BIN when there is room. For w0 800
    // that gives 576 for the columns and a 220-wide BIN after the 4 px gap. For w0 300 the columns
    // get 200 and the BIN region 100.
    const auto columnsWidth = std::min (w0, std::max (sc.px (200), w0 - sc.px (220) - u));
    const auto binRegion = w0 - columnsWidth;
    const auto binGap = (listHeight < 1 || binRegion < 1) ? 0 : std::min (binRegion, u);
    const auto binX = x0 + columnsWidth + binGap;
    const auto binW = binRegion - binGap;
    const auto o = sc.px (3);
    // The frame runs from the toolbar top to the bottom of the lists and is enlarged by o on every
    // side.
    l.binFrame = { binX - o, y0 - o, binW + 2 * o, (h0 - ph - b) + 2 * o };

    // Example: (576 - 12) / 4 gives 141. When four columns of the minimum width do not fit, take
    // clips the later ones.
    const auto columnWidth = std::max ((columnsWidth - 3 * u) / 4, (int) sc (64));
    RowCursor columns { x0, x0 + columnsWidth, yL, listHeight, u };
    for (size_t i = 0; i < l.columns.size(); ++i)
        l.columns[i] = columns.take (columnWidth, i > 0);

    l.hasBin = ! (listHeight < 1 || binW < 1);
    const auto e = l.hasBin ? binX - u : x0 + w0;
    const auto k = (int) sc (56);
    // The two add buttons, k wide each, are aligned to end at e, just left of the BIN, or at the
    // content edge if there is no BIN. ADD ALL takes whatever remains up to e.
    const auto addSelectedX = std::max (x0, e - u - 2 * k);
    l.addSelectedButton = { addSelectedX, y0, std::min (k, e - addSelectedX), t };
    const auto addAllX = l.addSelectedButton.getRight() + u;
    l.addAllButton = { addAllX, y0, std::max (e - addAllX, 0), t };

    if (l.hasBin)
    {
        // There are four equal widths, and CANCEL takes the remainder. With binW 220, d is 52 and
        // CANCEL starts at binX + 168 with width 52.
        const auto d = (binW - 3 * u) / 4;
        const auto h = sc.px (20);
        l.removeButton = { binX, y0, d, h };
        l.clearButton = { binX + (d + u), y0, d, h };
        l.loadBinButton = { binX + 2 * (d + u), y0, d, h };
        const auto cancelX = binX + 3 * (d + u);
        l.cancelButton = { cancelX, y0, std::max (binX + binW - cancelX, 0), h };

        const auto z = std::min (listHeight, sc.px (18));
        l.binLabel = { binX, yL, std::min (binW, sc.px (80)), z };
        l.binList = { binX, yL + z, binW, listHeight - z };
    }

    // The toolbar stops u before the add buttons. Pieces that do not fit there shrink to zero
    // width.
    RowCursor toolbar { x0, std::max (addSelectedX - u, x0), y0, t, u };
    l.titleLabel = toolbar.take ((int) sc (92), false);
    l.backButton = toolbar.take ((int) sc (26), true);
    l.upButton = toolbar.take ((int) sc (38), true);
    l.placesButton = toolbar.take ((int) sc (58), true);
    l.previewButton = toolbar.take ((int) sc (70), true);
    return l;
}

} // namespace vembrik
