#pragma once

// What the information panel says about the product.
#ifndef VEMBRIK_VERSION
 #error "VEMBRIK_VERSION must carry the project's version"
#endif

namespace vembrik
{
    // The one version the formats, the package and the renderer carry too.
    inline constexpr const char* infoPanelVersionText = "Version " VEMBRIK_VERSION;
    inline constexpr const char* infoPanelDescription =
        "Vembrik hears every hit of a close-miked drum, measures how hard it was and plays your samples "
        "in time with it, while linked instances keep bleed from firing.";
    inline constexpr const char* infoPanelCredit = "Made by TARSIMO_DSP \xc2\xa9 2026";
}
