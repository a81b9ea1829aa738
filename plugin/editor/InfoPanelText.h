#pragma once

// What the information panel says about the product.
namespace vembrik
{
    inline constexpr const char* infoPanelVersionText = "Version 0.9.9-beta.3";
    inline constexpr const char* infoPanelDescription =
        "Vembrik hears every hit of a close-miked drum, measures how hard it was and plays your samples "
        "in time with it, while linked instances keep bleed from firing.";
    inline constexpr const char* infoPanelCredit = "Made by TARSIMO_DSP \xc2\xa9 2026";
}
