#pragma once

// Fixed facts about the product and its maker, kept in one place.

namespace ProductInfo
{
    inline constexpr const char* applicationName = "Zantor M+/X+ Layra";
    inline constexpr const char* versionNumber = "2.11";
    inline constexpr const char* buildNumber = "51";

    // The maker's web site (About panel, firmware instructions).
    inline constexpr const char* makerWebAddress = "https://www.orvexaudio.example/";

    // One line, shown in the About panel.
    inline constexpr const char* copyrightNotice = "Copyright (c) 2026 Orvex Audio. All rights reserved.";

    // The firmware server's base address; ORVEX_FIRMWARE_SERVER replaces it.
    inline constexpr const char* firmwareServerAddress = "https://firmware.orvexaudio.example/";
}
