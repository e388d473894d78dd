#pragma once
// Interstitial video adverts: on every second start of a scene that holds
// this component, counted across scene loads since the game was launched,
// the placement is shown when the advertising service has it ready.

#include "levelflow/platform_names.hpp"

#include <string>

class InterstitialAds : public FennickPlatform::Component {
public:
    std::string androidId;  // the advertising service's game identifier
    std::string videoID = "video";
    FENNICK_FIELDS(androidId, videoID)

    // Starts counted since the last advert, shared by every instance for the
    // whole run; the runtime owns it, so it survives scene loads and starts at
    // 0 with the game.
    static int& olumSayisi(FennickPlatform::Runtime& runtime);

    void onStart() override;
    // Shows the placement if the service has it ready; no retry otherwise.
    void ShowIntersitialAd();
};
