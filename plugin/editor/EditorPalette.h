/*
 * Holds every colour the editor paints as named juce::Colour constants, grouped by the part of the
 * window that uses them. Declared inline, each name is a single object shared by every file that
 * includes the header. Painting reads these directly, so changing an entry changes every place
 * that uses that name.
 */
#pragma once

#include <juce_graphics/juce_graphics.h>

// Every colour the window paints, in one place (ARGB).
namespace vembrik::palette
{
    // Several entries further down repeat the RGB digits of gold, cream, blue, dark red or copper
    // with a different alpha byte. Changing one of these base colours does not carry into them.
    inline const juce::Colour gold        { 0xFFD5BF7A };   // accent
    inline const juce::Colour cream       { 0xFFF6F1E2 };   // light text
    inline const juce::Colour darkRed     { 0xFF8F2F2F };   // hard velocities, BIN actions
    inline const juce::Colour copper      { 0xFFC48768 };   // BIN text
    // curveGlow, curveLine, barFill and waveLine repeat this RGB with their own alpha.
    inline const juce::Colour blue        { 0xFF86C1D9 };   // indicator and curve lines
    inline const juce::Colour panelDark   { 0xFF171612 };   // tooltip and browser backgrounds
    inline const juce::Colour cellBlack   { 0xFF06080C };
    inline const juce::Colour cellOutline { 0xFF1E222A };

    // Knobs and buttons
    inline const juce::Colour captionGrey      { 0xFFC9C9C9 };
    inline const juce::Colour knobOverlayTrack { 0xFF653A3A };
    inline const juce::Colour knobOverlayValue { 0xFF7F3F3F };
    inline const juce::Colour primaryText      { 0xFFE0A27E };

    // Scope and meters
    inline const juce::Colour scopeFill       { 0xFF0F1721 };
    // Both envelope colours repeat cream's RGB with partial alpha.
    inline const juce::Colour envelopeFill    { 0x38F6F1E2 };
    inline const juce::Colour envelopeEdge    { 0xE0F6F1E2 };
    inline const juce::Colour thresholdLine   { 0xEBFFA24B };
    inline const juce::Colour overlayLevel    { 0xFF55D8FF };
    inline const juce::Colour overlayVelocity { 0xFFFF7F6F };
    inline const juce::Colour triggerMarker   { 0xF5E95C3F };
    inline const juce::Colour meterDark       { 0xFF0D1623 };
    inline const juce::Colour meterPeak       { 0xFFF0D890 };
    inline const juce::Colour meterCaption    { 0xF2D7D7D7 };

    // Overlays
    inline const juce::Colour infoPanelFill   { 0xFFF2E8D1 };
    // The chooser fill repeats infoPanelFill's RGB, and its edge repeats gold's, each with partial
    // alpha.
    inline const juce::Colour linkChooserFill { 0x36F2E8D1 };
    inline const juce::Colour linkChooserEdge { 0x80D5BF7A };

    // Matrix, curve panel and indicators
    inline const juce::Colour outOfRangeVeil  { 0x9E05070A };
    inline const juce::Colour rangeBarDim     { 0xFFB7AB80 };
    inline const juce::Colour rangeBarBright  { 0xFFF2E7BF };
    inline const juce::Colour dropFrame       { 0xF2D5BF7A };
    inline const juce::Colour clearFrame      { 0xF2DD4A4A };
    inline const juce::Colour panelShade      { 0x18000000 };
    inline const juce::Colour indicatorShade  { 0x1A000000 };
    inline const juce::Colour frameBlue       { 0xFF2B4F63 };
    inline const juce::Colour activeFrameBlue { 0xFF4D8EB0 };
    inline const juce::Colour baseline        { 0xFF1F2630 };
    inline const juce::Colour curveGlow       { 0x7386C1D9 };
    inline const juce::Colour curveLine       { 0xF286C1D9 };
    inline const juce::Colour barFill         { 0xA686C1D9 };
    inline const juce::Colour barText         { 0xFF03111A };
    inline const juce::Colour waveLine        { 0xEB86C1D9 };

    // Sample browser
    inline const juce::Colour browserListBackground { 0x22000000 };
    // Most browser, path-bar and menu entries reuse gold's RGB at different alphas.
    inline const juce::Colour browserListOutline    { 0x66D5BF7A };
    inline const juce::Colour browserScrollThumb    { 0xFFD9C186 };
    inline const juce::Colour browserScrollTrack    { 0x33D9C186 };
    inline const juce::Colour browserFolderText     { 0xFFD8E3ED };
    inline const juce::Colour browserRowFill        { 0x33D5BF7A };
    inline const juce::Colour browserRowEdge        { 0xA6D5BF7A };
    // The bin row repeats darkRed for its fill and copper for its edge.
    inline const juce::Colour binRowFill            { 0x6B8F2F2F };
    inline const juce::Colour binRowEdge            { 0xD9C48768 };
    inline const juce::Colour pathBarFill           { 0xB805070A };
    inline const juce::Colour pathBarEdge           { 0x6BD5BF7A };
    inline const juce::Colour pathBarText           { 0xEBF6F1E2 };
    inline const juce::Colour menuHighlight         { 0x29D5BF7A };
    inline const juce::Colour menuEdge              { 0x8AD5BF7A };
    inline const juce::Colour menuSeparator         { 0x5CD5BF7A };

    // Tooltip bubble
    inline const juce::Colour tooltipEdge     { 0x8CD5BF7A };
    // The tooltip text repeats cream's RGB.
    inline const juce::Colour tooltipText     { 0xF0F6F1E2 };
}
